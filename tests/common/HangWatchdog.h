#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace zeltest
{
// Ends the test process, naming what hung, when the scope it guards has not
// finished within the limit. A call that never returns would otherwise show
// only as ctest's time-out, minutes later and without a name. The limit is
// far above any normal run: this catches hangs, it measures no speed.
class HangWatchdog
{
public:
    explicit HangWatchdog (std::string whatRuns, std::chrono::seconds limit = std::chrono::seconds (60))
        : what (std::move (whatRuns)),
          thread ([this, limit]
                  {
                      std::unique_lock<std::mutex> lock (mutex);
                      if (! finished.wait_for (lock, limit, [this] { return done; }))
                      {
                          std::fprintf (stderr, "\n%s did not return within %lld s\n", what.c_str(), (long long) limit.count());
                          std::fflush (stderr);
                          std::_Exit (1);
                      }
                  })
    {
    }

    ~HangWatchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }
        finished.notify_all();
        thread.join();
    }

private:
    std::string what;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread thread;
};
}
