// Saving the store to its file and loading it back; a bad file is refused
// with the file, the place and what is wrong, and loses nothing.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "serialkiv/identifiers.h"
#include "store_file.h"
#include "support/store_fixture.h"

namespace {

using memstore::LoadStoreFile;
using memstore::MemoryStore;
using memstore::SaveStoreFile;
using memstore::StoreFileError;
using ::testing::HasSubstr;

// The tests make their own stores and share only the path, which TearDown clears whether the test
// passed or not.
class StoreFileTest : public ::testing::Test {
protected:
    void TearDown() override {
        std::error_code ignored;
        // The overload with an error code does not throw, so a file that cannot be removed does
        // not fail the test.
        std::filesystem::remove(path, ignored);
    }

    // Binary mode on reading and writing keeps the bytes as they are, which the comparisons of
    // whole files need.
    static std::string FileText(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before a test loads it.
    void Write(const std::string& text) const { std::ofstream(path, std::ios::binary) << text; }

    // The message of loading `path`, or empty when it loads.
    std::string LoadComplaint(MemoryStore& into) const {
        // Other exceptions pass through and fail the test. An empty result means success, so a
        // test that looks for a complaint also fails when the file loads after all.
        try {
            LoadStoreFile(into, path);
        } catch (const StoreFileError& error) {
            return error.what();
        }
        return {};
    }
    // The message of saving `store` to `path`, or empty when it saves.
    std::string SaveComplaint(const MemoryStore& store) const {
        try {
            SaveStoreFile(store, path);
        } catch (const StoreFileError& error) {
            return error.what();
        }
        return {};
    }

    // The test's name is part of the file name, so tests of this fixture that run at the same time
    // do not touch each other's file. The test info is already set when the fixture is
    // constructed.
    std::string path = ::testing::TempDir() + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json";
};

TEST_F(StoreFileTest, ARoundTripKeepsEveryObjectValueAndReference) {
    MemoryStore saved;
    const ObjectId board = saved.AddObject(BoardClassId);
    const ObjectId port = saved.AddObject(PortClassId);
    // The values sit at the edges of their types: a text whose last character takes two UTF-16
    // units, the largest U32 and the smallest I32. The latter is written as a subtraction because
    // 2147483648 does not fit an int.
    saved.SetValue(board, PropBoardName, std::u16string(u"Zürich € \U0001F600"));
    saved.SetValue(board, PropSerialNumber, U32{0xFFFFFFFF});
    saved.SetValue(board, PropBoardFixedI32Zero, I32{-2147483647 - 1});
    saved.SetValue(port, PropPortName, std::u16string(u"COM1"));
    saved.SetReferences(board, RefChildren, {port});
    saved.SetReferences(port, RefParents, {board});
    SaveStoreFile(saved, path);

    MemoryStore loaded;
    LoadStoreFile(loaded, path);
    EXPECT_EQ(loaded.ObjectIds(), (std::vector<ObjectId>{board, port}));
    EXPECT_EQ(loaded.ClassOf(port), PortClassId);
    for (const ObjectId& id : {board, port}) {
        EXPECT_EQ(loaded.Values(id), saved.Values(id));
        EXPECT_EQ(loaded.References(id, RefChildren), saved.References(id, RefChildren));
        EXPECT_EQ(loaded.References(id, RefParents), saved.References(id, RefParents));
    }
    // Both stores hold two objects, so both must hand out the same third identifier. The file was
    // written before this and still holds two.
    EXPECT_EQ(loaded.AddObject(PortClassId), saved.AddObject(PortClassId)) << "new identifiers go on where they were";

    const std::string again = path + ".again";
    // A fresh store is needed, as the line above gave the loaded one an extra object. Saving what
    // was just loaded must reproduce the file byte for byte.
    MemoryStore reloaded;
    LoadStoreFile(reloaded, path);
    SaveStoreFile(reloaded, again);
    EXPECT_EQ(FileText(again), FileText(path));
    // TearDown removes only the first file.
    std::filesystem::remove(again);
}

TEST_F(StoreFileTest, SavingReplacesTheFileAndLeavesNoTemporaryFile) {
    MemoryStore store;
    SaveStoreFile(store, path);
    store.AddObject(PortClassId);
    SaveStoreFile(store, path);
    MemoryStore loaded;
    LoadStoreFile(loaded, path);
    // The first save was of an empty store, so one object shows that the second save took its
    // place.
    EXPECT_EQ(loaded.ObjectIds().size(), 1u);
    // Names are compared by this prefix, so a leftover is found whatever follows ".tmp".
    const std::string temporaries = std::filesystem::path(path).filename().string() + ".tmp";
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        EXPECT_THAT(entry.path().filename().string(), ::testing::Not(::testing::StartsWith(temporaries)));
}

TEST_F(StoreFileTest, AStoreWhoseReferencesWouldBeRefusedIsNotSaved) {
    MemoryStore store;
    SaveStoreFile(store, path);
    const std::string before = FileText(path);
    const ObjectId board = store.AddObject(BoardClassId);
    const ObjectId port = store.AddObject(PortClassId);
    store.SetReferences(board, RefChildren, {port});
    store.SetReferences(port, RefParents, {board});
    // Removing the port leaves the board's entry for it behind. The place in the complaint reads
    // as object 0, the board, then the property, then entry 0 of its list.
    store.FastStorage()->RemoveObject(store.Object(port));
    EXPECT_THAT(SaveComplaint(store), HasSubstr("not saved: the store breaks its references at /objects/0/properties/0xEEC0000C/0"));
    EXPECT_EQ(FileText(path), before);
}

TEST_F(StoreFileTest, ATextThatCannotBeSavedLeavesTheOldFile) {
    MemoryStore store;
    SaveStoreFile(store, path);
    const std::string before = FileText(path);
    const ObjectId port = store.AddObject(PortClassId);
    // 0xD800 is the first half of a surrogate pair and has no second half here, so it stands for
    // no character and cannot be converted.
    store.SetValue(port, PropPortName, std::u16string(1, u'\xD800'));
    EXPECT_THAT(SaveComplaint(store), HasSubstr("property 0xB8C00043: the text is not well-formed UTF-16"));
    EXPECT_EQ(FileText(path), before);
}

TEST_F(StoreFileTest, ABadFileIsRefusedWithItsPlaceAndWhatIsWrong) {
    // The pieces are left open on purpose: the head ends inside the list of objects and the port
    // lacks its closing brace. withProperties closes, in turn, the properties, the object, the
    // list and the file.
    const std::string head = R"({"format": "serialkiv-memstore", "version": 1, "objects": [)";
    const std::string port = R"({"id": "{00000001-0000-0000-806D-656D73746F72}", "class": "{131DA276-94C3-11DA-80A7-DB1551384D3A}")";
    const auto withProperties = [&](const std::string& properties) {
        return head + port + R"(, "properties": {)" + properties + "}}]}";
    };
    struct Case {
        std::string text;
        std::string complaint;
    };
    const Case cases[] = {
        {"{\n  \"format\": ", "line 2, column 13: not valid JSON: syntax error"},
        {"[]", "top level: the file must hold one JSON object"},
        {R"({"format": "other", "version": 1, "objects": []})", "/format: must be \"serialkiv-memstore\""},
        {R"({"format": "serialkiv-memstore", "version": 2, "objects": []})", "/version: must be 1"},
        {R"({"format": "serialkiv-memstore", "version": 1})", "top level: the member \"objects\" is missing"},
        {R"({"format": "serialkiv-memstore", "version": 1, "objects": [], "colour": 1})", "unknown member \"colour\""},
        {head + R"({"id": "{0001}", "class": "{131DA276-94C3-11DA-80A7-DB1551384D3A}"}]})",
         "/objects/0/id: must be an identifier"},
        {head + port + "}, " + port + "}]}",
         "/objects/1/id: the identifier {00000001-0000-0000-806D-656D73746F72} is used by /objects/0 already"},
        {withProperties(R"("0x58C00045": 4294967296)"), "/objects/0/properties/0x58C00045: must be a whole number from 0"},
        {withProperties(R"("0x58C00045": -1)"), "/objects/0/properties/0x58C00045: must be a whole number from 0"},
        {withProperties(R"("0x5AC0000E": 2147483648)"), "/objects/0/properties/0x5AC0000E: must be a whole number from -2147483648"},
        {withProperties(R"("0xB8C00043": 1)"), "/objects/0/properties/0xB8C00043: a text property needs a string"},
        {withProperties(R"("58C00045": 1)"), "/objects/0/properties/58C00045: a property is named by 0x"},
        {withProperties(R"("0x12345678": 1)"), "the top byte 0x12 names no value type"},
        {withProperties(R"("0xEEC0000C": ["{00000001-0000-0000-806D-656D73746F72}", 3])"),
         "/objects/0/properties/0xEEC0000C/1: must be an identifier"},
        {withProperties(R"("0x58C00045": 1, "0x58c00045": 2)"), "the property is listed twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Write(c.text);
        MemoryStore store;
        const std::string complaint = LoadComplaint(store);
        EXPECT_THAT(complaint, HasSubstr(path + ": "));
        EXPECT_THAT(complaint, HasSubstr(c.complaint));
        // This also covers the repeated identifier, where object 0 is well formed and the error
        // comes only with object 1.
        EXPECT_TRUE(store.ObjectIds().empty()) << "nothing of a bad file is loaded";
    }
}

TEST_F(StoreFileTest, AMissingFileOrAStoreWithObjectsIsRefused) {
    MemoryStore store;
    EXPECT_THAT(LoadComplaint(store), HasSubstr(path + ": cannot be read: No such file or directory"));
    SaveStoreFile(store, path);
    // The file just saved is valid, so the refusal can only come from the object that the store
    // now holds.
    store.AddObject(PortClassId);
    EXPECT_THAT(LoadComplaint(store), HasSubstr("cannot load into a store that holds objects"));
}

}  // namespace
