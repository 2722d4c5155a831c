/*
 * Turns a finished comparison into one JSON object whose keys keep the order they are inserted in.
 * DifferenceJson builds the board and port lists, then closes with the driver settings for racks
 * or the other objects for stores. The changed values of all of these go through one shared
 * helper, so they have the same shape wherever they appear. Nothing is compared here: the
 * functions read the Difference and keep no state.
 */
#include "difference_output.h"

#include "change_words.h"
#include "rack_codec.h"

namespace hostdiff {
namespace {

using Json = nlohmann::ordered_json;

// Absent and Refused both end as null, so the result alone does not tell them apart. ChangesJson
// does, by not writing the key at all for Absent.
Json ValueJson(const Value& value) {
    switch (value.kind) {
        case Value::Kind::Number: return value.number;
        case Value::Kind::Signed: return value.signedNumber;
        case Value::Kind::Text: return simserial::TextJson(value.text);
        case Value::Kind::Flag: return value.number != 0;
        case Value::Kind::List: return value.list;
        case Value::Kind::Absent:
        case Value::Kind::Refused: break;
    }
    return nullptr;
}

Json ChangesJson(const std::vector<AttributeChange>& changes) {
    Json listed = Json::array();
    for (const AttributeChange& change : changes) {
        Json item = {{"name", change.name}};
        if (change.before.kind != Value::Kind::Absent) item["before"] = ValueJson(change.before);
        if (change.after.kind != Value::Kind::Absent) item["after"] = ValueJson(change.after);
        if (change.before.cut) item["beforeCut"] = true;
        if (change.after.cut) item["afterCut"] = true;
        // At most one of these two conditions holds for a change, so neither assignment overwrites
        // the other. A value going from null to 64 with refusedBefore set gets "went".
        if (change.RefusalAppeared()) item["refusal"] = "appeared";
        if (change.RefusalWent()) item["refusal"] = "went";
        listed.push_back(std::move(item));
    }
    return listed;
}

Json BoardNameJson(const std::optional<BoardName>& name) {
    if (!name) return nullptr;
    return {{"identity", simserial::TextJson(name->identity)}, {"name", simserial::TextJson(name->display)}};
}

// Json(nullptr) is spelled out because both arms of the conditional need a common type.
Json BoardOfPort(const std::optional<std::string>& board) { return board ? simserial::TextJson(*board) : Json(nullptr); }

}  // namespace

Json DifferenceJson(const Difference& difference) {
    const bool racks = difference.kind == InputKind::Racks;
    Json boards = Json::array();
    for (const BoardDifference& board : difference.boards)
        boards.push_back({{"change", ChangeWord(board.kind)},
                          {"before", BoardNameJson(board.before)},
                          {"after", BoardNameJson(board.after)},
                          {"values", ChangesJson(board.changes)}});
    Json ports = Json::array();
    for (const PortDifference& port : difference.ports) {
        Json item = {{"change", ChangeWord(port.kind)}, {"port", port.port}};
        // In racks a null board means a port on no board. Stores cannot say that, so their ports
        // lack both keys instead of carrying nulls.
        if (racks) {
            item["boardBefore"] = BoardOfPort(port.boardBefore);
            item["boardAfter"] = BoardOfPort(port.boardAfter);
        }
        item["values"] = ChangesJson(port.changes);
        ports.push_back(std::move(item));
    }
    Json fields = {{"inputs", racks ? "racks" : "stores"}, {"equal", difference.Equal()}, {"boards", boards}, {"ports", ports}};
    if (racks) {
        fields["driver"] = ChangesJson(difference.driver);
    } else {
        Json objects = Json::array();
        for (const ObjectDifference& object : difference.objects)
            objects.push_back({{"change", ChangeWord(object.kind)}, {"object", object.object}, {"values", ChangesJson(object.changes)}});
        fields["objects"] = objects;
    }
    return fields;
}

}  // namespace hostdiff
