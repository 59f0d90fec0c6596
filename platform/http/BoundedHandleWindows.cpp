/*
 * Keeps a set of live records under one mutex, which also guards the records' shared fields.
 * runBounded hands a job to the record's worker thread and waits only until the request's
 * deadline; a timeout cancels the record and marks its whole handle tree through the shared
 * cutShort flag. closeHandle decides who deletes the record. The worker deletes it when a job is
 * still running. Otherwise the caller deletes it, or a detached thread does when closing may
 * block.
 */
#include "platform/http/BoundedHandleWindows.h"

#include <mutex>
#include <unordered_set>
#include <utility>

namespace {

std::mutex registryLock; // guards the set and the records' shared fields
// Holds the records handed to callers as HINTERNET; lookUp's membership test turns a closed or
// foreign handle into null.
std::unordered_set<BoundedHandle*> liveHandles;

// With registryLock held.
void cancel(BoundedHandle* record) {
    // Sets the flag shared by every record with the same cutShort pointer.
    record->cancelled = true;
    *record->cutShort = true;
}

void work(BoundedHandle* record) {
    std::unique_lock lock(registryLock);
    for (;;) {
        record->changed.wait(lock, [&] { return record->job || record->closing; });
        if (!record->job)
            break;
        // The job runs unlocked, so runBounded's timed wait and other records' calls can proceed.
        auto job = std::exchange(record->job, nullptr);
        lock.unlock();
        job();
        lock.lock();
        record->jobDone = true;
        record->changed.notify_all();
    }
    // Set only by closeHandle while a job ran; otherwise closeHandle joins this thread and deletes
    // the record.
    if (record->workerOwns) {
        lock.unlock();
        closeSystemHandles(record);
        delete record;
    }
}

} // namespace

BoundedHandle* lookUp(HINTERNET handle) {
    std::lock_guard lock(registryLock);
    auto record = static_cast<BoundedHandle*>(handle);
    return liveHandles.count(record) != 0 ? record : nullptr;
}

void closeSystemHandles(BoundedHandle* record) {
    // Nulling each field keeps a second call from closing a handle twice.
    if (record->system != nullptr)
        InternetCloseHandle(std::exchange(record->system, nullptr));
    if (record->connection != nullptr)
        InternetCloseHandle(std::exchange(record->connection, nullptr));
}

void registerHandle(BoundedHandle* record) {
    std::lock_guard lock(registryLock);
    liveHandles.insert(record);
}

bool beginRequest(BoundedHandle* record) {
    std::lock_guard lock(registryLock);
    if (record->cancelled)
        return false;
    // Every runBounded of this request shares one deadline: exchangeMs 30000 gives 30 s from here
    // in all.
    record->deadline = Clock::now() + std::chrono::milliseconds(record->exchangeMs);
    record->bodyBytes = 0;
    record->buffer.clear();
    record->next = 0;
    record->failurePending = false;
    return true;
}

void markCancelled(BoundedHandle* record) {
    std::lock_guard lock(registryLock);
    cancel(record);
}

bool runBounded(BoundedHandle* record, std::function<void()> job) {
    std::unique_lock lock(registryLock);
    if (record->cancelled)
        return false;
    // Started on the first job and reused for later ones.
    if (!record->worker.joinable())
        record->worker = std::thread(work, record);
    record->job = std::move(job);
    record->jobDone = false;
    record->changed.notify_all();
    if (record->changed.wait_until(lock, record->deadline, [&] { return record->jobDone; }))
        return true;
    // The job keeps running on the worker; the record stays alive for it.
    cancel(record);
    return false;
}

bool isCancelled(BoundedHandle* record) {
    std::lock_guard lock(registryLock);
    return record->cancelled;
}

bool closeHandle(BoundedHandle* record) {
    bool slowClose = false;
    {
        std::lock_guard lock(registryLock);
        if (liveHandles.erase(record) == 0)
            return false;
        record->closing = true;
        record->changed.notify_all();
        if (!record->jobDone) {
            // A call cut short still runs: its thread closes and deletes the record after it.
            record->workerOwns = true;
            // The worker then ends after its job, closes the handles and deletes the record.
            record->worker.detach();
            return true;
        }
        // Closing a handle whose request was cut short may take Wine long: it reads what is
        // left of the body first, even from a parent handle.
        slowClose = *record->cutShort;
    }
    auto finish = [record] {
        if (record->worker.joinable())
            record->worker.join();
        closeSystemHandles(record);
        delete record;
    };
    // Closing on a detached thread keeps the caller from blocking.
    if (slowClose)
        std::thread(finish).detach();
    else
        finish();
    return true;
}
