#pragma once

#include "decoder/AudioOutput.h"

#include <memory>
#include <string>

struct out123_struct;

namespace mpegdll {

// An output through libout123: its device drivers and its file writers ("wav", "raw").
class Out123Output final : public AudioOutput
{
public:
    // Opens the first driver of the comma-separated list that works and starts it with the
    // format; nullptr when none does.
    static std::unique_ptr<Out123Output> open(const char *drivers, const char *device,
                                              const std::string &name, double deviceBufferSeconds,
                                              long rate, int channels, int encoding);
    ~Out123Output() override;
    Out123Output(const Out123Output &) = delete;
    Out123Output &operator=(const Out123Output &) = delete;

    size_t play(const unsigned char *data, size_t bytes) override;
    size_t buffered() override;
    void drop() override;
    void drain() override;
    void playRest() override {}
    bool playedOut() override { return true; }
    void pause() override;
    void resume() override;
    // A blocking write of libout123 cannot be cut short; it lasts one block at most.
    void interrupt() override {}

private:
    explicit Out123Output(out123_struct *handle) : m_ao(handle) {}

    out123_struct *m_ao;
};

} // namespace mpegdll
