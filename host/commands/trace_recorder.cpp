#include "trace_recorder.h"

#include "simulator_log.h"
#include "object_id_text.h"
#include "property_values.h"
#include "status_text.h"
#include "store_names.h"

using memstore::StoreCall;
using memstore::StoreMethod;

namespace {

bool IsZero(const ObjectId& id) { return SameObjectId(id, ObjectId{}); }

std::u16string WideText(const WideChar* text) {
    std::u16string copied;
    for (; text != nullptr && *text != 0; ++text) copied += static_cast<char16_t>(*text);
    return copied;
}

}  // namespace

TraceRecorder::TraceRecorder(memstore::MemoryStore& store) : store_(store) {
    labels_[store.Storage()] = "storage";
    labels_[store.FastStorage()] = "fast storage";
}

HRESULT TraceRecorder::Intercept(StoreCall& call, const Work& work) {
    const HRESULT status = work();
    const std::string result = Result(call, status);
    nlohmann::ordered_json outcome;
    outcome["status"] = status;
    outcome["statusName"] = StatusName(status);
    if (!result.empty()) outcome["result"] = result;
    Record(call, "-> " + StatusName(status) + (result.empty() ? "" : " " + result), std::move(outcome));
    return status;
}

void TraceRecorder::Noted(const StoreCall& call) {
    nlohmann::ordered_json outcome;
    outcome["count"] = call.number;
    Record(call, "-> count " + std::to_string(call.number), std::move(outcome));
}

void TraceRecorder::Record(const StoreCall& call, const std::string& outcome, nlohmann::ordered_json outcomeJson) {
    const std::size_t before =
        simulator_log::RequestCount(entries_.empty() ? 0 : entries_.back().driverRequestsBefore);
    TraceEntry entry;
    entry.json["source"] = "store";
    entry.json["method"] = memstore::MethodName(call.method);
    entry.json["target"] = Target(call);
    if (call.property != 0) entry.json["property"] = PropertyName(call.property);
    const std::string arguments = Arguments(call);
    if (!arguments.empty()) entry.json["arguments"] = arguments;
    entry.json.update(outcomeJson);
    entry.text = "store  " + std::string(memstore::MethodName(call.method)) + " " + entry.json["target"].get<std::string>();
    if (call.property != 0) entry.text += " " + PropertyName(call.property);
    entry.text += (arguments.empty() ? "" : " " + arguments) + " " + outcome;
    entries_.push_back({before, std::move(entry)});
}

std::vector<TraceEntry> TraceRecorder::Entries() const {
    const std::vector<TraceEntry> requests = simulator_log::Entries();
    std::vector<TraceEntry> merged;
    std::size_t nextRequest = 0;
    for (const StoreEntry& stored : entries_) {
        for (; nextRequest < stored.driverRequestsBefore && nextRequest < requests.size(); ++nextRequest)
            merged.push_back(requests[nextRequest]);
        merged.push_back(stored.entry);
    }
    for (; nextRequest < requests.size(); ++nextRequest) merged.push_back(requests[nextRequest]);
    return merged;
}

std::string TraceRecorder::Target(const StoreCall& call) const {
    if (const auto label = labels_.find(call.self); label != labels_.end()) return label->second;
    if (!IsZero(call.object)) return memstore::ObjectIdText(call.object);
    return "interface";
}

std::string TraceRecorder::Arguments(const StoreCall& call) const {
    const std::string other = memstore::ObjectIdText(call.other);
    switch (call.method) {
        case StoreMethod::QueryInterface: return InterfaceName(call.other);
        case StoreMethod::IsType: return std::to_string(call.number) + ", " + ClassName(call.classId);
        case StoreMethod::SetI32: return "= " + std::to_string(static_cast<I32>(call.number));
        case StoreMethod::SetU32: return "= " + ValueText(memstore::PropertyValue{call.number});
        case StoreMethod::SetString: return "= " + ValueText(memstore::PropertyValue{call.text});
        case StoreMethod::SetReferenceArray: return "count " + std::to_string(call.number);
        case StoreMethod::GetReferenceArray: return "capacity " + std::to_string(call.number);
        case StoreMethod::AddToReferenceArray:
        case StoreMethod::RemoveFromReferenceArray:
        case StoreMethod::RemoveObject: return other;
        case StoreMethod::GetReferenceArrayAsEnum: return std::to_string(call.number);
        case StoreMethod::CreateObjectQuery:
        case StoreMethod::CreateInstance: return ClassName(call.classId) + ", " + std::to_string(call.number);
        case StoreMethod::GetObjectById: return other + ", " + ClassName(call.classId);
        case StoreMethod::NextID:
        case StoreMethod::NextObject: return "count " + std::to_string(call.number);
        default: return "";
    }
}

std::string TraceRecorder::Result(const StoreCall& call, HRESULT status) {
    if (Failed(status) || call.out == nullptr) return "";
    const bool delivered = call.count == nullptr || *call.count > 0;
    switch (call.method) {
        case StoreMethod::QueryInterface: return InterfaceText(*static_cast<IcwzUnknown**>(call.out));
        case StoreMethod::IsType:
        case StoreMethod::GetU32: return ValueText(memstore::PropertyValue{*static_cast<U32*>(call.out)});
        case StoreMethod::GetString: return ValueText(memstore::PropertyValue{WideText(*static_cast<WideChar**>(call.out))});
        case StoreMethod::GetID: return memstore::ObjectIdText(*static_cast<ObjectId*>(call.out));
        case StoreMethod::NextID: return delivered ? memstore::ObjectIdText(*static_cast<ObjectId*>(call.out)) : "end";
        case StoreMethod::CreateInstance:
        case StoreMethod::GetObjectById: return ObjectText(*static_cast<IcwzObject**>(call.out));
        case StoreMethod::NextObject: return delivered ? ObjectText(*static_cast<IcwzObject**>(call.out)) : "end";
        case StoreMethod::GetReferenceArray: {
            if (call.count == nullptr) return "";
            std::string listed = "count " + std::to_string(*call.count);
            auto** items = static_cast<IcwzObject**>(call.out);
            for (U32 i = 0; i < *call.count && i < call.number; ++i) listed += (i == 0 ? ": " : ", ") + ObjectText(items[i]);
            return listed;
        }
        case StoreMethod::CreateObjectQuery: return Name(*static_cast<IcwzUnknown**>(call.out), "query");
        case StoreMethod::EnumObjects: return Name(*static_cast<IcwzUnknown**>(call.out), "walk");
        case StoreMethod::GetReferenceArrayAsEnum: return Name(*static_cast<IcwzUnknown**>(call.out), "id walk");
        default: return "";
    }
}

std::string TraceRecorder::ObjectText(const IcwzUnknown* object) {
    if (object == nullptr) return "null";
    auto known = objects_.find(object);
    if (known == objects_.end()) {
        for (const ObjectId& id : store_.ObjectIds()) objects_[store_.Object(id)] = id;
        known = objects_.find(object);
    }
    return known != objects_.end() ? memstore::ObjectIdText(known->second) : "unknown object";
}

std::string TraceRecorder::InterfaceText(const IcwzUnknown* made) {
    if (const auto label = labels_.find(made); label != labels_.end()) return label->second;
    return ObjectText(made);
}

std::string TraceRecorder::Name(const IcwzUnknown* made, const std::string& kind) {
    if (made == nullptr) return "null";
    std::string& label = labels_[made];
    if (label.empty()) label = kind + " " + std::to_string(++madeCounts_[kind]);
    return label;
}
