/*
 * Runs a fixed set of threads over two lists guarded by one mutex. add() queues a job and wakes
 * one thread; work() computes the answer with the mutex released, stores it and then signals the
 * eventfd; takeDone() resets that eventfd and hands over what is finished.
 */
#include "web/answer_workers.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace merlanto {

AnswerWorkers::AnswerWorkers(std::size_t threads, Answer answer)
    : answer_(std::move(answer)), doneEvent_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!doneEvent_.isOpen())
        throw std::runtime_error(std::string("eventfd: ") + std::strerror(errno));
    threads_.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i)
        threads_.emplace_back([this] { work(); });
}

AnswerWorkers::~AnswerWorkers() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    jobAdded_.notify_all();
    threads_.clear();  // joins
}

void AnswerWorkers::add(AnswerJob job) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    jobAdded_.notify_one();
}

std::vector<AnsweredJob> AnswerWorkers::takeDone() {
    // Resets the event before emptying the list: an answer stored in between leaves it readable
    // again, so at worst a later call finds nothing.
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = ::read(doneEvent_.get(), &count, sizeof count);
    const std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(done_, {});
}

void AnswerWorkers::work() {
    for (;;) {
        AnswerJob job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            jobAdded_.wait(lock, [&] { return ending_ || !jobs_.empty(); });
            // Reached with no jobs only when ending_ is set, so queued jobs are finished first.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        AnsweredJob answered = answer_(job);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_.push_back(std::move(answered));
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(doneEvent_.get(), &one, sizeof one);
    }
}

}  // namespace merlanto
