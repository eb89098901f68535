#include "tasks/TaskScheduler.h"

#include "tasks/MainThreadHelper.h"
#include "tasks/ThreadPool.h"

namespace orvia {

bool TaskScheduler::IsMainThread() { return MainThreadHelper::IsMainThread(); }

ResumeContext TaskScheduler::CurrentContext() {
    return IsMainThread() ? ResumeContext::MainThread : ResumeContext::AnyThread;
}

void TaskScheduler::Resume(ResumeContext context, std::coroutine_handle<> coroutine) {
    const bool onMain = IsMainThread();
    if (context == ResumeContext::MainThread) {
        if (onMain) {
            coroutine.resume();
        } else {
            MainThreadHelper::PostResume(coroutine);
        }
        return;
    }
    // Work that left the main thread did so on purpose (file access, decoding); a completion
    // on the main thread must not pull it back there.
    if (onMain) {
        ThreadPool::PostResume(coroutine);
    } else {
        coroutine.resume();
    }
}

void TaskScheduler::Post(ResumeContext context, std::coroutine_handle<> coroutine) {
    if (context == ResumeContext::MainThread) {
        MainThreadHelper::PostResume(coroutine);
    } else {
        ThreadPool::PostResume(coroutine);
    }
}

}  // namespace orvia
