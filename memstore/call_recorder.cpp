/*
 * Logs the calls made on a store and changes the answers of chosen ones by a list of rules.
 * Intercept logs a call, counts it against the rules that match, then either answers a failure in
 * place of the work or runs the work and passes its status through the after-work functions. The
 * methods that inject faults only append rules, so rules act in the order they were made.
 */
#include "call_recorder.h"

#include <algorithm>

namespace memstore {

std::vector<StoreCall> CallRecorder::StatusCalls() const {
    std::vector<StoreCall> calls;
    std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(calls), [](const StoreCall& call) {
        return call.method != StoreMethod::AddRef && call.method != StoreMethod::Release;
    });
    return calls;
}

void CallRecorder::FailCall(StoreMethod method, U32 nth, HRESULT failure, FaultTiming timing) {
    if (timing == FaultTiming::InsteadOfWork) {
        rules_.push_back({method, nth, 0, failure, nullptr});
    } else {
        // The rewrite drops the work's own status but leaves what the call wrote in place.
        RewriteCall(method, nth, [failure](StoreCall&, HRESULT) { return failure; });
    }
}

void CallRecorder::FailOverallCall(U32 nth, HRESULT failure, FaultTiming timing) {
    // Without a method the rule matches every call that reaches Intercept; calls that come through
    // Noted are not counted.
    Rule rule{std::nullopt, nth, 0, std::nullopt, nullptr};
    if (timing == FaultTiming::InsteadOfWork) {
        rule.insteadOfWork = failure;
    } else {
        rule.afterWork = [failure](StoreCall&, HRESULT) { return failure; };
    }
    rules_.push_back(std::move(rule));
}

void CallRecorder::RewriteCall(StoreMethod method, U32 nth, Rewrite rewrite) {
    rules_.push_back({method, nth, 0, std::nullopt, std::move(rewrite)});
}

void CallRecorder::ReportReferenceCount(U32 nth, U32 count) {
    RewriteCall(StoreMethod::GetReferenceArray, nth, [count](StoreCall& call, HRESULT result) {
        if (call.count != nullptr) *call.count = count;
        return result;
    });
}

void CallRecorder::NeverEndWalks(StoreMethod nextMethod) {
    rules_.push_back({nextMethod, 0, 0, std::nullopt,
                      [this](StoreCall& call, HRESULT result) { return RepeatLastItem(call, result); }});
}

HRESULT CallRecorder::RepeatLastItem(StoreCall& call, HRESULT result) {
    auto last = std::find_if(lastItems_.begin(), lastItems_.end(), [&](const WalkItem& item) { return item.walk == call.self; });
    const bool isObjectWalk = call.method == StoreMethod::NextObject;
    // Only requests for a single item are remembered, so a walk read only in larger batches still
    // ends.
    if (result == status::Ok && call.number == 1) {
        WalkItem item{call.self, {}, nullptr};
        if (isObjectWalk) {
            item.object = *static_cast<IcwzObject**>(call.out);
        } else {
            item.id = *static_cast<ObjectId*>(call.out);
        }
        if (last != lastItems_.end()) {
            *last = item;
        } else {
            lastItems_.push_back(item);
        }
        return result;
    }
    // A walk that has delivered no item yet has nothing to repeat, so an empty one ends as usual.
    if (result != status::False || last == lastItems_.end() || call.out == nullptr) return result;
    if (isObjectWalk) {
        addingOwnReference_ = true;  // the store's doing, not a caller's call
        last->object->AddRef();
        addingOwnReference_ = false;
        *static_cast<IcwzObject**>(call.out) = last->object;
    } else {
        *static_cast<ObjectId*>(call.out) = last->id;
    }
    if (call.count != nullptr) *call.count = 1;
    return status::Ok;
}

HRESULT CallRecorder::Intercept(StoreCall& call, const Work& work) {
    Record(call);
    std::vector<Rule*> due;
    for (Rule& rule : rules_) {
        if (rule.method && *rule.method != call.method) continue;
        // Counting goes on whether or not the rule fires: with nth 2, the first matching call
        // makes seen 1, the second makes it 2 and fires, the third makes it 3 and passes.
        ++rule.seen;
        if (rule.nth == 0 || rule.seen == rule.nth) due.push_back(&rule);
    }
    // The earliest due failure wins, and then neither the work nor an after-work function runs.
    for (const Rule* rule : due) {
        if (rule->insteadOfWork) return *rule->insteadOfWork;
    }
    HRESULT result = work();
    for (const Rule* rule : due) {
        if (rule->afterWork) result = rule->afterWork(call, result);
    }
    return result;
}

void CallRecorder::Noted(const StoreCall& call) {
    if (!addingOwnReference_) Record(call);
}

void CallRecorder::Record(const StoreCall& call) {
    StoreCall recorded = call;
    // The pointers belong to the caller and may no longer be valid when the log is read.
    recorded.out = nullptr;
    recorded.count = nullptr;
    calls_.push_back(std::move(recorded));
}

}  // namespace memstore
