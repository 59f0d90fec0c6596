#pragma once

#include <functional>

// The rule a runtime keeps around the form's event handlers: a close asked for while a
// handler runs (a message box inside it keeps events coming) happens once the outermost
// handler has returned, and the window's closing event is raised once.
class HandlerNesting {
  public:
    // Runs `handler`; true when a close was queued meanwhile and no handler runs any more, so
    // that the runtime closes the window now.
    bool run(const std::function<void()>& handler) {
        ++depth;
        handler();
        return --depth == 0 && queued;
    }
    // True while a handler runs.
    bool running() const { return depth > 0; }

    // Queues the window's close; true when no handler runs, so that it may close now.
    bool queueClose() {
        queued = true;
        return depth == 0;
    }
    // True when a queued close may happen: one is queued and no handler runs.
    bool closeDue() const { return queued && depth == 0; }
    bool closeQueued() const { return queued; }

    // True the first time it is asked for the window: its closing event is raised then.
    bool firstClosing() {
        if (closingRaised)
            return false;
        closingRaised = true;
        return true;
    }

    // A new window: no close queued, closing not raised.
    void reset() { queued = closingRaised = false; }
    // The window is gone: nothing is left to close.
    void closed() { queued = false; }

  private:
    int depth = 0;
    bool queued = false;
    bool closingRaised = false;
};
