// Recording and fault injection for tests, attached to a MemoryStore as its
// hooks: every call in order, and calls answered with chosen failures or
// odd results.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "store_hooks.h"

namespace memstore {

// A status that neither the store nor the module gives on its own, for the
// faults that tests inject: a run that returns it returned the injected
// failure unchanged.
inline constexpr HRESULT kInjectedFailure = static_cast<HRESULT>(0x80071234u);

// When an injected failure answers.
enum class FaultTiming {
    InsteadOfWork,  // the store does nothing and writes nothing
    AfterWork,      // the store does its work, out pointers included, then the failure is answered
};

class CallRecorder final : public StoreHooks {
public:
    // Called after the store's work with the call and its status; returns the
    // status to answer, and may change what the call wrote.
    using Rewrite = std::function<HRESULT(StoreCall& call, HRESULT result)>;

    // Every call in order, AddRef and Release included; the out pointers of
    // the recorded calls are cleared.
    const std::vector<StoreCall>& Calls() const { return calls_; }
    // The calls without AddRef and Release.
    std::vector<StoreCall> StatusCalls() const;
    void ClearCalls() { calls_.clear(); }

    // Calls are counted from 1, from the moment the rule is made; an `nth`
    // of 0 means every call.

    // The nth call of `method` answers `failure`.
    void FailCall(StoreMethod method, U32 nth, HRESULT failure, FaultTiming timing = FaultTiming::InsteadOfWork);
    // The nth call of any method that returns a status.
    void FailOverallCall(U32 nth, HRESULT failure, FaultTiming timing = FaultTiming::InsteadOfWork);
    // `rewrite` runs after the nth call of `method`.
    void RewriteCall(StoreMethod method, U32 nth, Rewrite rewrite);
    // The nth GetReferenceArray call reports `count`, whatever it wrote.
    void ReportReferenceCount(U32 nth, U32 count);
    // From now on, a walk of `nextMethod` (NextID or NextObject) never ends:
    // once the items are used up, Next delivers the walk's last item again
    // with status 0, forever (an object with a reference added).
    void NeverEndWalks(StoreMethod nextMethod);

    HRESULT Intercept(StoreCall& call, const Work& work) override;
    void Noted(const StoreCall& call) override;

private:
    struct Rule {
        std::optional<StoreMethod> method;  // none: every method
        U32 nth;                            // 0: every call
        U32 seen = 0;
        std::optional<HRESULT> insteadOfWork;
        Rewrite afterWork;
    };
    struct WalkItem {
        const IcwzUnknown* walk;
        ObjectId id;
        IcwzObject* object;
    };

    void Record(const StoreCall& call);
    HRESULT RepeatLastItem(StoreCall& call, HRESULT result);

    std::vector<StoreCall> calls_;
    std::vector<Rule> rules_;
    std::vector<WalkItem> lastItems_;
    bool addingOwnReference_ = false;
};

}  // namespace memstore
