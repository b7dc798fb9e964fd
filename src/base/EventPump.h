#pragma once

#include <QElapsedTimer>

#include <QtGlobal>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Long loops call pump() where pending window events should run, and stop early when isEnding()
// tells that the program is closing. Commands may run nested inside pump(); callers must not rely
// on their own state being unchanged across the call.
class EventPump
{
    struct Hooks
    {
        std::vector<std::pair<quint64, std::function<void()>>> list;
        quint64 nextId = 1;
    };

public:
    // A hook's registration: the hook stays only as long as this handle does (and never longer
    // than the pump), so whoever registers a hook that points into itself keeps the handle as a
    // member and the pump cannot call into it once it is gone.
    class Hook
    {
    public:
        Hook() = default;
        Hook(Hook &&other) noexcept;
        Hook &operator=(Hook &&other) noexcept;
        Hook(const Hook &) = delete;
        Hook &operator=(const Hook &) = delete;
        ~Hook() { reset(); }
        // Removes the hook now.
        void reset();

    private:
        friend class EventPump;
        Hook(std::weak_ptr<Hooks> hooks, quint64 id) : m_hooks(std::move(hooks)), m_id(id) {}
        std::weak_ptr<Hooks> m_hooks;
        quint64 m_id = 0;
    };

    virtual ~EventPump() = default;
    virtual void pump() = 0;
    virtual bool isEnding() const = 0;
    // Off: keyboard and mouse input waits until it is on again (a run that must not be
    // disturbed). A pump without user input of its own ignores it.
    virtual void setUserInput(bool deliver) { (void)deliver; }
    virtual bool userInput() const { return true; }

    // Runs hook just before pending events are processed (a model commits rows it collected, so
    // views see them), for as long as the returned handle lives.
    [[nodiscard]] Hook addBeforeEvents(std::function<void()> hook);

protected:
    // A hook removed by an earlier one in the same run is not called.
    void runBeforeEvents();

private:
    std::shared_ptr<Hooks> m_hooks = std::make_shared<Hooks>();
};

// Runs QCoreApplication::processEvents() at most every interval, so a loop over 100,000 entries
// is not slowed by event processing while the window still answers.
class QtEventPump : public EventPump
{
public:
    explicit QtEventPump(int intervalMs = 15);
    void pump() override;
    bool isEnding() const override { return m_ending; }
    void setEnding(bool ending) { m_ending = ending; }
    // Off: keyboard and mouse input stays queued for a later pump or the event loop, while
    // painting, timers and posted events still run (a run that must not be disturbed keeps the
    // window painted this way). Turning it on again wakes the event loop, which would otherwise
    // leave the queued input waiting for the next event from the window system. On by default.
    void setUserInput(bool deliver) override;
    bool userInput() const override { return m_userInput; }
    // Runs the events now, whatever the interval (after a loop's last entry, say).
    void flush();

private:
    QElapsedTimer m_sinceLast;
    int m_intervalMs;
    bool m_ending = false;
    bool m_userInput = true;
};
