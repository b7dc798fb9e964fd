/*
 * Picks one peak source on opening and turns its readings into levels. OpenMixer tries the
 * caller's source, the kept server connection, a new connection and last the decoder, and stops at
 * the first that fits. m_peaks only borrows the chosen source, and ReadPeaks polls it until
 * CloseMixer clears it.
 */
#include "player/Vumeter.h"
#include "base/AppTitle.h"

#include "base/Prompts.h"
#include "player/DecoderPeakSource.h"
#include "player/PulsePeakSource.h"

#include <cstdlib>

namespace {

void showMessage(Prompts &prompts, const QString &text)
{
    prompts.message(Prompts::Icon::None, appTitle(), text, Prompts::Ok, Prompts::Ok);
}

} // namespace

TVumeter::TVumeter(Prompts &prompts, QObject *parent) : QObject(parent), m_prompts(prompts) {}

TVumeter::~TVumeter() = default;

int TVumeter::level(int peak)
{
    // Widened first because the absolute value of the smallest int does not fit an int; -32768
    // gives 32768 / 180 = 182.
    return int(std::llabs(static_cast<long long>(peak)) / 180);
}

void TVumeter::OpenMixer()
{
    CloseMixer();
    if (m_given) {
        m_peaks = m_given;
        m_source = Source::Given;
        return;
    }
    if (m_server && m_server->answers()) {
        m_server->forgetPeaks();
        m_peaks = m_server.get();
        m_source = Source::SoundServer;
        return;
    }
    m_server = std::make_unique<PulsePeakSource>();
    switch (m_server->open()) {
    case PulsePeakSource::OpenResult::Opened:
        m_peaks = m_server.get();
        m_source = Source::SoundServer;
        return;
    case PulsePeakSource::OpenResult::Failed:
        // The server is there but the stream is not: no message, the bars stay at 0.
        m_server.reset();
        // With m_peaks still null, isOpen() is true while ReadPeaks() returns false.
        m_source = Source::SoundServer;
        return;
    case PulsePeakSource::OpenResult::NoMonitor:
        m_server.reset();
        showMessage(m_prompts, QStringLiteral("Unable to get mixer ID"));
        return;
    case PulsePeakSource::OpenResult::NoServer:
        m_server.reset();
        break;
    }
    auto decoder = std::make_unique<DecoderPeakSource>();
    if (!m_decoderLibrary.isEmpty() && decoder->open(m_decoderLibrary)) {
        m_decoder = std::move(decoder);
        m_peaks = m_decoder.get();
        m_source = Source::Decoder;
        return;
    }
    showMessage(m_prompts, QStringLiteral("No Wave Devices to open"));
}

void TVumeter::CloseMixer()
{
    // Cleared along with the decoder it may point to; m_server stays for the next OpenMixer.
    m_peaks = nullptr;
    m_decoder.reset();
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
    // With a channel count other than 2, m_right keeps its earlier value.
    if (p->channels == 2)
        m_right = level(p->right);
    return true;
}
