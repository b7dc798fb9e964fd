/*
 * Loads the fake decoder library from a folder and binds its control exports to function pointers,
 * which tests then call like member functions. The constructor does all the binding; if loading
 * fails the pointers stay null, so loaded() has to be checked before any is used. On top of them,
 * calls() copies the recorded calls into a QStringList for comparison.
 */
#pragma once
// Reaches the fake decoder's control functions (FakeDecoder.h) through the same loaded module as
// the player, so both see one state.

#include "FakeDecoder.h"

#include <QLibrary>
#include <QString>
#include <QStringList>

class FakeDecoderControl
{
public:
    // folder holds the fake libmpegdll.so
    explicit FakeDecoderControl(const QString &folder) : m_lib(folder + "/libmpegdll.so")
    {
        if (!m_lib.load())
            return;
        reset = get<fake_reset_fn>("fake_reset");
        callCount = get<fake_call_count_fn>("fake_call_count");
        call = get<fake_call_fn>("fake_call");
        setEnded = get<fake_set_ended_fn>("fake_set_ended");
        setMode = get<fake_set_int_fn>("fake_set_mode");
        setPosition = get<fake_set_int_fn>("fake_set_position");
        setLength = get<fake_set_int_fn>("fake_set_length");
        setPlayResult = get<fake_set_int_fn>("fake_set_play_result");
        failNext = get<fake_fail_next_fn>("fake_fail_next");
        setInit = get<fake_set_init_fn>("fake_set_init");
        stream = get<fake_stream_fn>("fake_stream");
    }
    // Tests the first and last pointers bound, as a sample for those between.
    bool loaded() const { return m_lib.isLoaded() && reset && stream; }

    // Every recorded call, or only those other than "LastError()".
    QStringList calls(bool withLastError = false) const
    {
        QStringList out;
        // Reading the record adds nothing to it, so the count does not grow under the loop. Each
        // text is copied at once, since the fake's pointer is short-lived.
        for (int32_t i = 0; i < callCount(); ++i) {
            const QString c = QString::fromUtf8(call(i));
            if (withLastError || c != QLatin1String("LastError()"))
                out << c;
        }
        return out;
    }

    fake_reset_fn reset = nullptr;
    fake_call_count_fn callCount = nullptr;
    fake_call_fn call = nullptr;
    fake_set_ended_fn setEnded = nullptr;
    fake_set_int_fn setMode = nullptr;
    fake_set_int_fn setPosition = nullptr;
    fake_set_int_fn setLength = nullptr;
    fake_set_int_fn setPlayResult = nullptr;
    fake_fail_next_fn failNext = nullptr;
    fake_set_init_fn setInit = nullptr;
    fake_stream_fn stream = nullptr;

private:
    // Gives null when the library has no such export.
    template <typename F> F get(const char *name)
    {
        return reinterpret_cast<F>(m_lib.resolve(name));
    }
    // Its destructor does not unload the module, so the player's use of it is not disturbed.
    QLibrary m_lib;
};
