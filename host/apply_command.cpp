// apply: the user edits a port object in the store, and the host hands the
// change to the expert's ApplyPortChanges, which pushes it to the driver.
#include <optional>

#include "commands.h"
#include "host_error.h"
#include "host_session.h"
#include "object_id_text.h"
#include "property_values.h"
#include "report.h"
#include "serialkiv/expert_interfaces.h"
#include "serialkiv/identifiers.h"
#include "store_names.h"
#include "text_encoding.h"

using memstore::PropertyValue;

namespace {

// NAME=VALUE sets the property and lists it as changed; NAME alone lists it
// with the value the object holds.
struct Setting {
    // The text before the equals sign as the user typed it, kept for messages and the report.
    std::string name;
    PropertyId property;
    // Empty for a bare NAME. That differs from NAME= on a text property, which carries an empty
    // text and does edit the object.
    std::optional<PropertyValue> value;
};

// Built from the property table, so the error message lists what PropertyNamed can find for a
// port.
std::string PortPropertyNames() {
    std::string names;
    for (const NamedProperty& named : NamedProperties())
        if (named.owner == PropertyOwner::Port) names += (names.empty() ? "" : ", ") + std::string(named.name);
    return names;
}

Setting ParseSetting(const std::string& word) {
    // Only the first equals sign splits the word: PortName=a=b sets the text a=b. Without one,
    // find returns npos and substr(0, npos) yields the whole word as the name.
    const std::size_t equals = word.find('=');
    // The 0 only fills the field until the lookup below succeeds; an unknown name throws before
    // the setting can be returned.
    Setting setting{word.substr(0, equals), 0, std::nullopt};
    const std::optional<PropertyId> property = PropertyNamed(setting.name, PropertyOwner::Port);
    if (!property) throw UsageError("apply: '" + setting.name + "' is no port property; they are " + PortPropertyNames());
    setting.property = *property;
    if (equals == std::string::npos) return setting;
    const std::string text = word.substr(equals + 1);
    if (TypeOfProperty(*property) == PropertyType::Unsigned32) {
        // The upper bound passed here is the largest 32-bit value, so the cast cannot drop bits.
        setting.value = static_cast<U32>(ParseWholeNumber(text, "apply: " + setting.name, 0xFFFFFFFFu));
    } else {
        const std::optional<std::u16string> wide = memstore::Utf16FromUtf8(text);
        if (!wide) throw UsageError("apply: " + setting.name + ": the text is not well-formed UTF-8");
        setting.value = *wide;
    }
    return setting;
}

// Returns the first port object, in the order of ObjectIds, whose name is exactly equal, case
// included. A name that is not well-formed UTF-8 leaves `wanted` empty and so matches nothing.
std::optional<ObjectId> FindPortObject(const memstore::MemoryStore& store, const std::string& name) {
    const std::optional<std::u16string> wanted = memstore::Utf16FromUtf8(name);
    for (const ObjectId& id : store.ObjectIds()) {
        if (!SameObjectId(store.ClassOf(id), PortClassId)) continue;
        const std::optional<PropertyValue> value = store.Value(id, PropPortName);
        // Both sides are compared as PropertyValue, so the kind of value has to agree as well as
        // its content.
        if (value && wanted && *value == PropertyValue{*wanted}) return id;
    }
    return std::nullopt;
}

// The expert as the host holds it: one reference, released at the end.
class ExpertHolder {
public:
    // When creation fails, expert_ stays null and the destructor releases nothing. The caller must
    // look at created() before using the arrow operator.
    explicit ExpertHolder(const ModuleExports& module) {
        void* made = nullptr;
        created_ = module.createExpert(ExpertClassId, &made);
        if (!Failed(created_)) expert_ = static_cast<IcwzResourceExpert4*>(made);
    }
    ~ExpertHolder() {
        if (expert_ != nullptr) expert_->Release();
    }
    // A copy would release the same single reference a second time.
    ExpertHolder(const ExpertHolder&) = delete;
    ExpertHolder& operator=(const ExpertHolder&) = delete;

    HRESULT created() const { return created_; }
    IcwzResourceExpert4* operator->() const { return expert_; }

private:
    HRESULT created_ = status::Fail;
    IcwzResourceExpert4* expert_ = nullptr;
};

std::string ValueOrNone(const std::optional<PropertyValue>& value) { return value ? ValueText(*value) : "(not set)"; }

nlohmann::ordered_json JsonOrNull(const std::optional<PropertyValue>& value) {
    return value ? ValueJson(*value) : nlohmann::ordered_json(nullptr);
}

// The first argument is the rack, or an empty text in its place with the installed-driver flag, so
// the port is at index 1 and the settings start at 2.
int RunApply(const ParsedCommandLine& line) {
    const std::string& portName = line.arguments[1];
    std::vector<Setting> settings;
    // Settings are parsed before the session opens, so a misspelt property ends the command before
    // the store is touched.
    for (std::size_t i = 2; i < line.arguments.size(); ++i) settings.push_back(ParseSetting(line.arguments[i]));

    HostSession session(FilesOf(line));
    memstore::MemoryStore& store = session.Store();
    const std::optional<ObjectId> port = FindPortObject(store, portName);
    if (!port) {
        throw UsageError("apply: " + (session.StorePath() ? *session.StorePath() : std::string("the empty store")) +
                         " holds no port object named " + portName +
                         "; run 'serialkiv-host detect RACK.json --store FILE' first and pass the same --store");
    }

    Report report = StartReport(line, "apply");
    report.data["port"] = portName;
    report.data["object"] = memstore::ObjectIdText(*port);
    report.text = "Port " + portName + " " + memstore::ObjectIdText(*port) + "\n";
    report.data["changes"] = nlohmann::ordered_json::array();
    std::vector<U32> listed;
    for (const Setting& setting : settings) {
        // Read before the edit and again after it, so the report shows what the store really
        // holds. A property named twice is listed twice, and its second "before" is the first
        // one's "after".
        const std::optional<PropertyValue> before = store.Value(*port, setting.property);
        if (setting.value) store.SetValue(*port, setting.property, *setting.value);
        const std::optional<PropertyValue> after = store.Value(*port, setting.property);
        listed.push_back(setting.property);
        report.data["changes"].push_back({{"property", setting.name}, {"before", JsonOrNull(before)}, {"after", JsonOrNull(after)}});
        report.text += "  " + setting.name + " " + ValueOrNone(before) +
                       (setting.value ? " -> " + ValueOrNone(after) : " (listed, unchanged)") + "\n";
    }

    // Declared after the session, so it is destroyed first and gives back its reference while the
    // session still exists.
    const ExpertHolder expert(session.Module());
    // The expert is null in this case, so control must not go on to the call below; this relies on
    // Finish leaving the function on a failed status.
    if (Failed(expert.created())) Finish(report, session, "cwzCreateResourceExpert", expert.created());
    // The record borrows the memory of `listed`, which therefore must not grow or go away before
    // ApplyPortChanges returns.
    const ChangeRecord record{store.Object(*port), static_cast<U32>(listed.size()), listed.data()};
    const HRESULT status = expert->ApplyPortChanges(0, 0, 0, 0, 1, &record);

    report.text += "ApplyPortChanges with 1 change record listing " + std::to_string(listed.size()) +
                   (listed.size() == 1 ? " property\n" : " properties\n");
    // Comes after the call, so that the requests which the change caused can be in the report.
    AddDriverRequests(report);
    Finish(report, session, "ApplyPortChanges", status);
    return 0;
}

}  // namespace

// The 3 is the fewest arguments: the rack or its empty place, the port and one setting. RunApply
// depends on it when it indexes the arguments.
Command ApplyCommand() {
    return {{"apply", "(RACK.json | --installed-driver) PORT SETTING...", "change port properties and push them through ApplyPortChanges",
             "Edits the port object named PORT (COM3, say) in the store as a user would, then\n"
             "hands the expert's ApplyPortChanges one change record listing the edited properties,\n"
             "and shows the driver requests that it caused. Each SETTING is NAME=VALUE (set the\n"
             "property, then list it as changed) or NAME (list it with the value the object holds).\n"
             "Only TransceiverMode, ForceFifoEnable, RxFifo and TxFifo reach the driver; the expert\n"
             "passes over the others.\n"
             "\n"
             "The port object comes from the store file of an earlier detection: run\n"
             "'serialkiv-host detect RACK.json --store FILE' first. The edited store is saved back\n"
             "when the change went through.\n"
             "\n"
             "Port properties: PortName, Standard, PortNumberText, TransceiverMode, ForceFifoEnable,\n"
             "RxFifo, FifoRxMin, FifoRxMax, FifoRxDefault, TxFifo, FifoTxMin, FifoTxMax, FifoTxDefault.\n",
             {kStoreOption, kJsonOption, kTraceOption, kInstalledDriverOption, kModuleOption}, 3, kAnyNumber},
            RunApply};
}
