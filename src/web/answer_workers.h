// The threads that work out the answers, so that the thread that reads and writes the
// connections never waits for one: a request's whole head goes in, the answer's bytes come out
// in the order they were done, and an eventfd tells the connections' thread there is something
// to take. A slow client therefore holds no worker: only its socket waits.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "store/file_descriptor.h"
#include "web/http_request.h"

namespace merlanto {

struct AnswerJob {
    std::uint64_t connection = 0;
    HttpRequest request;
    bool close = false;  // the connection ends after this answer
};

struct AnsweredJob {
    std::uint64_t connection = 0;
    std::string bytes;
    int status = 0;
    bool close = false;
};

class AnswerWorkers {
  public:
    // Works out an answer; called from the workers, any number at once.
    using Answer = std::function<AnsweredJob(const AnswerJob&)>;

    AnswerWorkers(std::size_t threads, Answer answer);
    // Lets the workers finish the jobs they hold, and joins them.
    ~AnswerWorkers();
    AnswerWorkers(const AnswerWorkers&) = delete;
    AnswerWorkers& operator=(const AnswerWorkers&) = delete;

    void add(AnswerJob job);
    // Readable while answers wait to be taken.
    int doneEvent() const { return doneEvent_.get(); }
    // The answers done since the last call.
    std::vector<AnsweredJob> takeDone();

  private:
    void work();

    const Answer answer_;
    FileDescriptor doneEvent_;
    std::mutex mutex_;
    std::condition_variable jobAdded_;
    std::deque<AnswerJob> jobs_;
    std::vector<AnsweredJob> done_;
    bool ending_ = false;
    std::vector<std::jthread> threads_;
};

}  // namespace merlanto
