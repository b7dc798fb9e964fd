#include "player/Vumeter.h"

#include "app/Prompts.h"
#include "player/DecoderPeakSource.h"
#include "player/PulsePeakSource.h"

#include <cstdlib>

namespace {

void showMessage(Prompts &prompts, const QString &text)
{
    prompts.message(Prompts::Icon::None, QStringLiteral("Vorlix-Plinq"), text, Prompts::Ok,
                    Prompts::Ok);
}

} // namespace

TVumeter::TVumeter(Prompts &prompts, QObject *parent) : QObject(parent), m_prompts(prompts) {}

TVumeter::~TVumeter() = default;

int TVumeter::level(int peak)
{
    return int(std::llabs(static_cast<long long>(peak)) / 180);
}

void TVumeter::OpenMixer()
{
    CloseMixer();
    auto pulse = std::make_unique<PulsePeakSource>();
    switch (pulse->open()) {
    case PulsePeakSource::OpenResult::Opened:
        m_peaks = std::move(pulse);
        m_source = Source::SoundServer;
        return;
    case PulsePeakSource::OpenResult::Failed:
        // The server is there but the stream is not: no message, the bars stay at 0.
        m_source = Source::SoundServer;
        return;
    case PulsePeakSource::OpenResult::NoMonitor:
        showMessage(m_prompts, QStringLiteral("Unable to get mixer ID"));
        return;
    case PulsePeakSource::OpenResult::NoServer:
        break;
    }
    auto decoder = std::make_unique<DecoderPeakSource>();
    if (!m_decoderLibrary.isEmpty() && decoder->open(m_decoderLibrary)) {
        m_peaks = std::move(decoder);
        m_source = Source::Decoder;
        return;
    }
    showMessage(m_prompts, QStringLiteral("No Wave Devices to open"));
}

void TVumeter::CloseMixer()
{
    m_peaks.reset();
    m_source = Source::None;
}

bool TVumeter::ReadPeaks()
{
    if (!m_peaks)
        return false;
    const std::optional<PeakSource::Peaks> p = m_peaks->read();
    if (!p)
        return false;
    m_left = level(p->left);
    if (p->channels == 2)
        m_right = level(p->right);
    return true;
}
