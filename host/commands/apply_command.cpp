// apply: the user edits a port object in the store, and the host hands the
// change to the expert's ApplyPortChanges, which pushes it to the driver.
#include <optional>

#include <fmt/format.h>

#include "commands.h"
#include "common_options.h"
#include "simulator_log.h"
#include "host_error.h"
#include "object_id_text.h"
#include "property_values.h"
#include "report.h"
#include "serialkiv/expert_interfaces.h"
#include "serialkiv/identifiers.h"
#include "serialkiv/interface_ref.h"
#include "serialkiv/property_names.h"
#include "store_names.h"
#include "store_tree.h"
#include "text_encoding.h"

using memstore::PropertyValue;

namespace {

// NAME=VALUE sets the property and lists it as changed; NAME alone lists it
// with the value the object holds.
struct Setting {
    std::string name;
    PropertyId property;
    // Has no value for a bare NAME, which lists the property without editing it; NAME= on a text
    // property is an edit to the empty text.
    std::optional<PropertyValue> value;
};

// Joins the names in table order. It serves both the error for an unknown property and the
// command's help, so the two agree.
std::string PortPropertyNames() {
    std::string names;
    for (const NamedProperty& named : NamedProperties())
        if (named.owner == PropertyOwner::Port) names += (names.empty() ? "" : ", ") + std::string(named.name);
    return names;
}

Setting ParseSetting(const std::string& word) {
    // Splits at the first equals sign, so a text value may contain more of them; with none, the
    // whole word is the name.
    const std::size_t equals = word.find('=');
    Setting setting{word.substr(0, equals), 0, std::nullopt};
    const std::optional<PropertyId> property = PropertyNamed(setting.name, PropertyOwner::Port);
    if (!property) throw UsageError(fmt::format("apply: '{}' is no port property; they are {}", setting.name, PortPropertyNames()));
    setting.property = *property;
    if (equals == std::string::npos) return setting;
    const std::string text = word.substr(equals + 1);
    // The property's declared type picks the parser: TxFifo=0x10 becomes the number 16, while
    // PortName=0x10 stays text.
    if (TypeOfProperty(*property) == PropertyType::Unsigned32) {
        setting.value = static_cast<U32>(ParseWholeNumber(text, "apply: " + setting.name, 0xFFFFFFFFu));
    } else {
        const std::optional<std::u16string> wide = memstore::Utf16FromUtf8(text);
        // Text is stored as UTF-16, so bytes that cannot be converted are refused here, before a
        // session exists.
        if (!wide) throw UsageError("apply: " + setting.name + ": the text is not well-formed UTF-8");
        setting.value = *wide;
    }
    return setting;
}

// The most that a port takes for a FIFO level is what the driver reported
// for it; a value above it is passed on (the driver decides), but the user
// hears of it first.
struct FifoLimit {
    // The property that the user may set, paired below with the one holding its reported maximum.
    PropertyId level;
    PropertyId most;
};
// A property missing from this table is passed on without a warning.
constexpr FifoLimit kFifoLimits[] = {{PropRxFifo, PropFifoRxMax}, {PropTxFifo, PropFifoTxMax}};

// Writes a warning at most and changes neither the setting nor the store, so the value still goes
// to the driver.
void WarnAboveReportedFifo(const memstore::MemoryStore& store, const ObjectId& port, const std::string& portName,
                           const Setting& setting) {
    // A bare NAME brings no new value to compare.
    if (!setting.value) return;
    for (const FifoLimit& limit : kFifoLimits) {
        if (setting.property != limit.level) continue;
        const std::optional<PropertyValue> most = store.Value(port, limit.most);
        // Null when the object has no maximum or holds something other than a number there; both
        // cases skip the warning.
        const U32* reported = most ? std::get_if<U32>(&*most) : nullptr;
        // std::get throws if the setting holds text. This relies on both level properties having
        // the type Unsigned32 in ParseSetting.
        const U32 wanted = std::get<U32>(*setting.value);
        // The not-reported marker is not a limit and must not be compared as one. Equality is
        // allowed: with 16 reported, 16 passes quietly and 17 is warned of.
        if (reported != nullptr && *reported != SK_ATTRIBUTE_NOT_REPORTED && wanted > *reported)
            fmt::print(stderr, "serialkiv-host: warning: {}: {} {} is above {} {}, the most that the port reported\n", portName,
                       PropertyNameOf(limit.level), wanted, PropertyNameOf(limit.most), *reported);
    }
}

nlohmann::ordered_json JsonOrNull(const std::optional<PropertyValue>& value) {
    return value ? ValueJson(*value) : nlohmann::ordered_json(nullptr);
}

std::string ValueOrNone(const std::optional<PropertyValue>& value) { return value ? ValueText(*value) : "(not set)"; }

// One setting as carried out, with the values read from the store on either side of the edit.
struct Change {
    std::string property;
    std::optional<PropertyValue> before;
    std::optional<PropertyValue> after;
    bool edited;  // false: listed with the value it holds
};

// Collects what Run did, for output as JSON or text. It is filled step by step, so it can also be
// printed when the command stops before ApplyPortChanges.
struct ApplyResult final : CommandResult {
    std::string port;
    ObjectId object{};
    std::vector<Change> changes;
    // Set once ApplyPortChanges has returned, whatever its status. While false, both forms of
    // output leave out the driver requests.
    bool applied = false;  // false when the expert could not be made
    std::vector<TraceEntry> requests;

    nlohmann::ordered_json Json() const override {
        nlohmann::ordered_json listed = nlohmann::ordered_json::array();
        for (const Change& change : changes)
            listed.push_back({{"property", change.property}, {"before", JsonOrNull(change.before)}, {"after", JsonOrNull(change.after)}});
        nlohmann::ordered_json fields = {{"port", port}, {"object", memstore::ObjectIdText(object)}, {"changes", listed}};
        // The key is absent when the call was not made, which tells that case from a call that
        // caused no requests.
        if (applied) fields["driverRequests"] = EntryJson(requests);
        return fields;
    }

    std::string Text() const override {
        std::string text = fmt::format("Port {} {}\n", port, memstore::ObjectIdText(object));
        for (const Change& change : changes)
            text += fmt::format("  {} {}{}\n", change.property, ValueOrNone(change.before),
                                change.edited ? " -> " + ValueOrNone(change.after) : " (listed, unchanged)");
        // Without the call there is nothing to say about change records or requests, so the text
        // ends with the edits.
        if (!applied) return text;
        text += fmt::format("ApplyPortChanges with 1 change record listing {} {}\n", changes.size(),
                            changes.size() == 1 ? "property" : "properties");
        return text + RequestsText(requests);
    }
};

class ApplyCommand final : public Command {
public:
    ApplyCommand()
        : Command("apply", "change port properties and push them through ApplyPortChanges",
                  "Edits the port object named PORT (COM3, say; the case of its letters does not\n"
                  "matter, as under Windows) in the store as a user would, then\n"
                  "hands the expert's ApplyPortChanges one change record listing the edited properties,\n"
                  "and shows the driver requests that it caused. Each SETTING is NAME=VALUE (set the\n"
                  "property, then list it as changed) or NAME (list it with the value the object holds).\n"
                  "Only TransceiverMode, ForceFifoEnable, RxFifo and TxFifo reach the driver; the expert\n"
                  "passes over the others. A number is " + NumberRange(0xFFFFFFFFu) + ", decimal or\n"
                  "0x hexadecimal; an RxFifo or TxFifo above the FifoRxMax or FifoTxMax that the port\n"
                  "reported is warned of on standard error and passed on all the same.\n"
                  "\n"
                  "The port object comes from the store file of an earlier detection: run\n"
                  "'serialkiv-host detect RACK.json --store FILE' first. The edited store is saved back\n"
                  "when the change went through.\n"
                  "\n"
                  "Port properties: " +
                      PortPropertyNames() + ".\n") {}

    void Declare(CommandLine& line) override {
        // The lambda adds this command's own arguments to the shared session options. They are
        // bound to members, so this object must outlive the parsing.
        DeclareStoreSession(line, session_, output_, [this](CommandLine& own) {
            own.Argument("PORT", port_, "the port object's name, COM3 say");
            own.Arguments("SETTING", settings_, "NAME=VALUE or NAME");
        });
    }

    int Run() override {
        std::vector<Setting> settings;
        // All words are parsed before the session is made, so one bad setting stops the command
        // with no edit done.
        for (const std::string& word : settings_) settings.push_back(ParseSetting(word));

        HostSession session(session_.Files());
        memstore::MemoryStore& store = session.Store();
        const std::optional<ObjectId> port = FindPortObject(store, port_, NameCase::Ignored);
        if (!port) {
            throw UsageError(fmt::format("apply: {} holds no port object named {}; run 'serialkiv-host detect RACK.json "
                                         "--store FILE' first and pass the same --store",
                                         session.StorePath() ? *session.StorePath() : std::string("the empty store"), port_));
        }

        // The port is shown as the user typed it, which may differ in case from the name in the
        // store.
        ApplyResult result;
        result.port = port_;
        result.object = *port;
        // Grows in step with result.changes, so the record's property count equals the number of
        // changes shown.
        std::vector<U32> listed;
        for (const Setting& setting : settings) {
            // Runs before this setting is stored but after the earlier ones: FifoRxMax=8 RxFifo=9
            // is measured against the new 8.
            WarnAboveReportedFifo(store, *port, port_, setting);
            const std::optional<PropertyValue> before = store.Value(*port, setting.property);
            if (setting.value) store.SetValue(*port, setting.property, *setting.value);
            listed.push_back(setting.property);
            // The value is read back from the store, so for a listed property it repeats `before`.
            result.changes.push_back({setting.name, before, store.Value(*port, setting.property), setting.value.has_value()});
        }

        const Report report(Name(), output_);
        void* made = nullptr;
        const HRESULT created = session.Module().createExpert(ExpertClassId, &made);
        if (Failed(created)) return report.Finish(session, result, "cwzCreateResourceExpert", created);
        // The expert as the host holds it: the one reference it was made
        // with, asked for the interface that takes port changes.
        InterfaceRef<IcwzResourceExpert> madeExpert;
        // Attach takes over the reference that createExpert handed out without adding one; the
        // wrapper releases it on every way out of Run.
        madeExpert.Attach(static_cast<IcwzResourceExpert*>(made));
        // Holds its own reference from the query. Being declared last, it is released before
        // madeExpert, and both before the session ends.
        InterfaceRef<IcwzResourceExpert4> expert;
        const HRESULT queried = madeExpert.As(expert);
        // Covers a query that reports success but yields no interface. A success status would hide
        // that, so NoInterface is reported instead.
        if (Failed(queried) || !expert) {
            return report.Finish(session, result, "IcwzResourceExpert::QueryInterface",
                                 Failed(queried) ? queried : status::NoInterface);
        }

        // Points into `listed` without copying it, so the vector must stay unchanged until the
        // call returns.
        const ChangeRecord record{store.Object(*port), static_cast<U32>(listed.size()), listed.data()};
        const HRESULT status = expert->ApplyPortChanges(0, 0, 0, 0, 1, &record);
        result.applied = true;
        // Read right after the call, so that the result holds the requests logged up to then.
        result.requests = simulator_log::Entries();
        return report.Finish(session, result, "ApplyPortChanges", status);
    }

private:
    // These members are filled by parsing and read by Run, so Run depends on Declare and the parse
    // having come first.
    SessionOptions session_;
    OutputOptions output_;
    std::string port_;
    std::vector<std::string> settings_;
};

}  // namespace

std::unique_ptr<Command> MakeApplyCommand() { return std::make_unique<ApplyCommand>(); }
