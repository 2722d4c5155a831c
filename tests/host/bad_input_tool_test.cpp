// Bad command lines and files: one clear line, the exit status of its kind,
// and a store file that stays as it was.
#include <gmock/gmock.h>

#include "host_tool_fixture.h"
#include "module_loader.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Runs the serialkiv-host program with wrong arguments, broken rack and store files and modules
// that do not load, then checks its exit status, both output streams and what is left on disk.
// Before each test the fixture fills the scratch folder with broken files; the tables refer to
// them by placeholders, which Arguments turns into real paths just before a run. Many expected
// messages give a line, a column or a JSON path, so they depend on the exact bytes that SetUp
// writes: a file text and its table entry have to change together. The later tests cover the help
// texts, the version line and the search for the default module.
class BadInputTool : public HostToolTest {
protected:
    void SetUp() override {
        HostToolTest::SetUp();
        WriteScratch("bad-syntax.json", "{\n  \"boards\": [\n}\n");
        WriteScratch("bad-com.json", R"({"boards": [{"attributes": {}, "ports": [{"com": 300, "attributes": {}}]}]})");
        // The rack itself is well formed and is accepted; only the listing of ports fails, inside
        // the detection. It therefore ends with status 1, not with the 3 of a refused file.
        WriteScratch("no-port-list.json", R"({"builtInPorts": [{"com": 1, "attributes": {}}], "driver": {"listPortsFails": true}})");
        // The leading "n" could still begin "null"; the "o" after it cannot follow, hence the
        // expected column 2.
        WriteScratch("not-json-store.json", "not json\n");
        WriteScratch("other-store.json", R"({"format": "other", "version": 1, "objects": []})");
        // The length is given because a string made from the bare literal would end at the NUL.
        // The 16 bytes are "{}", the NUL and the 13 bytes after it, so the NUL stands in column 3.
        // What precedes it is complete JSON: a reader that stopped there would accept the file.
        WriteScratch("nul-rack.json", std::string("{}\0{\"boards\": 5}", 16));
        // The valid store is 61 bytes long, which puts the NUL in column 62. It is appended as a
        // char, since a literal holding only a NUL would append nothing.
        WriteScratch("nul-store.json", std::string(kEmptyStore) + '\0' + "garbage");
        // The byte FC alone is "ü" in Latin-1 but no valid UTF-8; it is the 59th byte of the line.
        // An ordinary literal is needed here, as a raw one would keep the escape as text. The
        // escape ends at the "r", which is no hexadecimal digit.
        WriteScratch("latin1-rack.json", "{\"builtInPorts\": [{\"com\": 1, \"attributes\": {\"KIV_Name\": \"Z\xFCrich\"}}]}");
        WriteScratch("twice-rack.json", R"({"builtInPorts": [], "driver": {"listPortsFails": false, "listPortsFails": true}})");
        // The first "format" is the right one, so the file is refused for the repeated key and not
        // for an unknown format.
        WriteScratch("twice-store.json", R"({"format": "serialkiv-memstore", "format": "x", "version": 1, "objects": []})");
        // 1e400 is correct JSON but beyond the range of a double, whose largest value is about
        // 1.8e308. The expected column 36 is that of the number's last character; in the store
        // below it is column 72.
        WriteScratch("huge-number-rack.json", R"({"driver": {"listPortsLength": 1e400}})");
        WriteScratch("huge-number-store.json", R"({"format": "serialkiv-memstore", "version": 1, "nextObjectNumber": 1e400, "objects": []})");
        // With its two quotes the value is 302 bytes of JSON, the size that the message tells. Of
        // these the message shows the opening quote and 63 digits, 64 bytes in all, then an
        // ellipsis.
        WriteScratch("long-value-rack.json", R"({"builtInPorts": [{"com": ")" + std::string(300, '7') + R"("}]})");
        // The brackets balance, so only the depth is wrong. At 100000 levels, a reader that
        // recursed without a limit could exhaust its stack before it reported anything.
        WriteScratch("deep-rack.json", std::string(100000, '[') + std::string(100000, ']'));
        // A folder with the name of a JSON file, to be given both as a rack and as a store; the
        // two are refused in different words.
        std::filesystem::create_directories(scratch_ / "folder.json");
        // StoreWith makes objects 1 and 2 only, so the identifier that begins with 00000009 names
        // nothing. The next two files name objects that exist, but each leaves out the reference
        // back: first the board's to its parent, then the parent's to its board.
        WriteScratch("dangling-store.json", StoreWith(R"("0xEEC0000C": ["{00000009-0000-0000-806D-656D73746F72}"])", ""));
        WriteScratch("one-sided-store.json", StoreWith(R"("0xEEC0000C": ["{00000002-0000-0000-806D-656D73746F72}"])", ""));
        WriteScratch("other-side-store.json", StoreWith("", R"("0xEEC001A4": ["{00000001-0000-0000-806D-656D73746F72}"])"));
    }

    // Its length counts: nul-store.json puts a NUL right behind it, and the table expects that in
    // column 62.
    static constexpr const char* kEmptyStore = R"({"format": "serialkiv-memstore", "version": 1, "objects": []})";

    // A store of a parent and a board, with the reference arrays given.
    static std::string StoreWith(const std::string& parentArrays, const std::string& boardArrays) {
        // Each argument is the whole inside of a "properties" object, key and array together; an
        // empty string leaves that object empty. The parent comes first and the board second,
        // which the expected paths /objects/0 and /objects/1 rely on.
        return R"({"format": "serialkiv-memstore", "version": 1, "objects": [)"
               R"({"id": "{00000001-0000-0000-806D-656D73746F72}", "class": "{70FF49DB-58AD-4728-BF1A-D4ABD5C7F8A8}", "properties": {)" +
               parentArrays + R"(}}, {"id": "{00000002-0000-0000-806D-656D73746F72}", "class": "{4DA1AD69-3042-4997-84E7-72D17ADB7246}", "properties": {)" +
               boardArrays + "}}]}";
    }

    // "{lab}" stands for the lab rack, "{scratch}" for the scratch folder.
    std::vector<std::string> Arguments(std::vector<std::string> arguments) const {
        // The vector is taken by value, so the constant tables keep their placeholders. "{lab}"
        // and "{big}" count only as a whole argument; words that match nothing, such as "{12",
        // pass unchanged.
        for (std::string& argument : arguments) {
            if (argument == "{lab}") argument = Example("lab-rack.json");
            // Searching backwards from position 0 can match only at the start, so this is a test
            // for a prefix. The prefix is 10 characters long: "{scratch}/lab.json" becomes the
            // scratch path of "lab.json", and "{scratch}/" alone that of an empty name.
            if (argument.rfind("{scratch}/", 0) == 0) argument = Scratch(argument.substr(10));
            if (argument == "{big}") argument = BigFile();
        }
        return arguments;
    }

    // A file of more than 16 MiB, made once it is needed.
    std::string BigFile() const {
        // With its brackets the file has 16777216 + 1 + 2 = 16777219 bytes, three more than 16
        // MiB. It is a valid empty array, so its size is the fault to be found first. Later uses
        // within the same test find it already made.
        const std::string path = Scratch("big.json");
        if (!std::filesystem::exists(path)) WriteScratch("big.json", "[" + std::string((16u << 20) + 1, ' ') + "]");
        return path;
    }
};

// The system's words for a module file that is missing, and for one that is
// no module (under Windows as Wine words them).
#if defined(_WIN32)
constexpr const char* kNoModuleReason = "Module not found\n";
constexpr const char* kNotAModuleReason = "Bad EXE format for the file\n";
#else
// The closing line break is part of the text sought: nothing may follow the system's reason on the
// line. The wording is that of glibc's loader.
constexpr const char* kNoModuleReason = "cannot open shared object file: No such file or directory\n";
constexpr const char* kNotAModuleReason = "invalid ELF header\n";
#endif

struct BadCase {
    std::vector<std::string> arguments;
    // 2 where an argument is refused, 3 where a rack or store file is, 1 where the module does not
    // load or its detection fails.
    int exitCode;
    std::string message;  // what the line says after the program's name, or a part of it
};

// All entries run one after another in the same scratch folder, so none may create a file that
// another expects to be missing. A message about a file begins at the file's name, leaving out the
// folder before it. One that breaks off, as after "did you mean ", leaves the rest of the line
// open.
const BadCase kBadCases[] = {
    {{"frobnicate"}, 2, "unknown command 'frobnicate' (see serialkiv-host --help)"},
    {{"detect"}, 2, "detect: RACK.json is required (see serialkiv-host detect --help)"},
    {{"detect", "{lab}", "extra"}, 2, "detect: 'extra' is one argument too many (detect takes RACK.json) (see serialkiv-host detect --help)"},
    {{"describe", "extra"}, 2, "describe: 'extra' is one argument too many (describe takes no arguments)"},
    {{"detect", "{lab}", "--bogus"}, 2, "detect: unknown option '--bogus'; did you mean "},
    {{"detect", "{lab}", "--jsn"}, 2, "detect: unknown option '--jsn'; did you mean --json? (see serialkiv-host detect --help)"},
    {{"import", "{lab}", "COM3", "--tx-fifi", "1"}, 2, "import: unknown option '--tx-fifi'; did you mean --tx-fifo?"},
    {{"detect", "{lab}", "-x"}, 2, "detect: unknown option '-x'; did you mean -h, -s, -j or -t?"},
    {{"detect", "{lab}", "-jx"}, 2, "detect: unknown option '-x';"},
    {{"--verison"}, 2, "unknown option '--verison'; did you mean --version? (see serialkiv-host --help)"},
    {{"detect", "{lab}", "--store"}, 2, "detect: --store needs its FILE (see serialkiv-host detect --help)"},
    {{"detect", "{lab}", "--store="}, 2, "detect: --store needs its FILE (see serialkiv-host detect --help)"},
    // A value option never takes the next option for its value.
    {{"detect", "{lab}", "--store", "--json"}, 2, "detect: --store needs its FILE; the next word, '--json', is an option"},
    {{"detect", "{lab}", "-s", "-j"}, 2, "detect: --store needs its FILE; the next word, '-j', is an option"},
    {{"detect", "{lab}", "-js", "--trace"}, 2, "detect: --store needs its FILE; the next word, '--trace', is an option"},
    {{"describe", "--module", "--json"}, 2, "describe: --module needs its PATH; the next word, '--json', is an option"},
    {{"port-info", "{lab}", "COM3", "--label-size", "--json"}, 2,
     "port-info: --label-size needs its BYTES; the next word, '--json', is an option"},
    {{"detect", "{lab}", "--store", ""}, 2, "detect: --store: an empty value is not allowed"},
    {{"detect", "", "--store", "{scratch}/lab.json"}, 2, "detect: RACK.json: an empty value is not allowed"},
    {{"detect", "{lab}", "-s", "{scratch}/a.json", "--store", "{scratch}/b.json"}, 2, "detect: --store (-s) is given more than once"},
    {{"detect", "{lab}", "--module", "a", "--module", "b"}, 2, "detect: --module is given more than once"},
    {{"detect", "{lab}", "--json=yes"}, 2, "detect: --json takes no value (got '--json=yes')"},
    {{"import", "{lab}", "COM3", "--mode", "1", "--mode=2"}, 2, "import: --mode is given more than once"},
    {{"import", "{lab}", "COM3", "--rx-fifo", "x"}, 2, "import: --rx-fifo: expected a whole number from 0 to 4294967295, got 'x'"},
    {{"import", "{lab}", "COM3", "--force-fifo", "256"}, 2, "import: --force-fifo: expected a whole number from 0 to 255"},
    {{"apply", "{lab}", "COM3", "Bogus=1"}, 2, "apply: 'Bogus' is no port property; they are PortName, Standard,"},
    {{"apply", "{lab}", "COM3", "RxFifo=-1"}, 2, "apply: RxFifo: expected a whole number from 0 to 4294967295, got '-1'"},
    {{"apply", "{lab}", "COM3", "RxFifo=1"}, 2, "apply: the empty store holds no port object named COM3;"},
    {{"port-info", "{lab}", "COM3", "--label-size", "70000"}, 2, "port-info: --label-size: expected a whole number from 0 to 65536"},
    {{"compare-boards", "{lab}", "1", "9"}, 2, "compare-boards: there is no board 9; the parent holds 2"},
    {{"compare-boards", "{lab}", "{12", "1"}, 2, "compare-boards: '{12' is no identifier"},
    {{"detect", "{scratch}/missing.json"}, 3, "missing.json: cannot be read"},
    {{"detect", "{scratch}/bad-syntax.json"}, 3, "bad-syntax.json: line 3, column 1: not valid JSON"},
    {{"detect", "{scratch}/bad-com.json"}, 3, "bad-com.json: /boards/0/ports/0/com: expected a whole number from 1 to 256, got 300"},
    {{"detect", "{lab}", "--store", "{scratch}/not-json-store.json"}, 3, "not-json-store.json: line 1, column 2:"},
    {{"detect", "{lab}", "--store", "{scratch}/other-store.json"}, 3, "other-store.json: /format: must be \"serialkiv-memstore\""},
    {{"detect", "{lab}", "--store", "{scratch}/no-such-folder/store.json"}, 3, "no-such-folder: the store's folder does not exist"},
    {{"detect", "{lab}", "--store", "{scratch}/not-json-store.json/store.json"}, 3, "not-json-store.json: the store's folder is not a folder"},
    // A path that begins with '/' is a path, on Windows too.
    {{"detect", "/no-such-folder/rack.json"}, 3, "/no-such-folder/rack.json: cannot be read"},
    {{"detect", "{lab}", "--store", "/no-such-folder/store.json"}, 3, "/no-such-folder: the store's folder does not exist"},
    // Rack and store files are read alike: the file, the place, the fault.
    {{"detect", "{scratch}/nul-rack.json"}, 3, "nul-rack.json: line 1, column 3: a NUL byte"},
    {{"detect", "{lab}", "--store", "{scratch}/nul-store.json"}, 3, "nul-store.json: line 1, column 62: a NUL byte"},
    {{"detect", "{scratch}/latin1-rack.json"}, 3, "latin1-rack.json: line 1, column 59: not valid UTF-8"},
    {{"detect", "{scratch}/twice-rack.json"}, 3, "twice-rack.json: /driver/listPortsFails: the key \"listPortsFails\" is given twice"},
    {{"detect", "{lab}", "--store", "{scratch}/twice-store.json"}, 3, "twice-store.json: /format: the key \"format\" is given twice"},
    {{"detect", "{scratch}/huge-number-rack.json"}, 3,
     "huge-number-rack.json: line 1, column 36: not valid JSON: number overflow parsing '1e400'"},
    {{"detect", "{lab}", "--store", "{scratch}/huge-number-store.json"}, 3,
     "huge-number-store.json: line 1, column 72: not valid JSON: number overflow parsing '1e400'"},
    {{"detect", "{scratch}/long-value-rack.json"}, 3,
     "long-value-rack.json: /builtInPorts/0/com: expected a whole number from 1 to 256, got \"" + std::string(63, '7') +
         "\u2026(302 bytes)\n"},
    {{"detect", "{scratch}/deep-rack.json"}, 3, "deep-rack.json: /0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0: nested deeper than 32 levels"},
    {{"detect", "{scratch}/folder.json"}, 3, "folder.json: top level: is a directory, not a file"},
    // The store is written back: what cannot be is refused before the run.
    {{"detect", "{lab}", "--store", "{scratch}/folder.json"}, 3, "folder.json: is a folder, not a file; nothing was written"},
    // install-driver reads its rack as detect does, and places nothing when it cannot.
    {{"install-driver", "{scratch}/missing.json"}, 3, "missing.json: cannot be read: "},
    {{"install-driver", "{scratch}/folder.json"}, 3, "folder.json: top level: is a directory, not a file"},
    {{"detect", "{big}"}, 3, "big.json: larger than 16 MiB; refused"},
    {{"detect", "{lab}", "--store", "{big}"}, 3, "big.json: larger than 16 MiB; refused"},
#if !defined(_WIN32)
    {{"detect", "/dev/zero"}, 3, "/dev/zero: larger than 16 MiB; refused"},
    {{"detect", "{lab}", "--store", "/dev/zero"}, 3, "/dev/zero: is not a regular file (a device, a pipe or a socket)"},
#endif
    // A store is consistent: what its arrays name exists, and both sides agree.
    {{"detect", "{lab}", "--store", "{scratch}/dangling-store.json"}, 3,
     "dangling-store.json: /objects/0/properties/0xEEC0000C/0: names {00000009-0000-0000-806D-656D73746F72}, which is no object of the store"},
    {{"detect", "{lab}", "--store", "{scratch}/one-sided-store.json"}, 3,
     "one-sided-store.json: /objects/0/properties/0xEEC0000C/0: the child {00000002-0000-0000-806D-656D73746F72} does not list this object "
     "among its parents (0xEEC001A4)"},
    {{"detect", "{lab}", "--store", "{scratch}/other-side-store.json"}, 3,
     "other-side-store.json: /objects/1/properties/0xEEC001A4/0: the parent {00000001-0000-0000-806D-656D73746F72} does not list this "
     "object among its children (0xEEC0000C)"},
    {{"detect", "{scratch}/no-port-list.json"}, 1, "SerialKiv_DetectBoards failed: 0x80004005 E_FAIL"},
    {{"describe", "--module", "{scratch}/missing.dll"}, 1, std::string("missing.dll: the module cannot be loaded: ") + kNoModuleReason},
    {{"detect", "{lab}", "--module", "{scratch}/missing.dll"}, 1, std::string("missing.dll: the module cannot be loaded: ") + kNoModuleReason},
    {{"describe", "--module", "{lab}"}, 1, std::string("lab-rack.json: the module cannot be loaded: ") + kNotAModuleReason},
    // Before the command, --module names the module of --version only.
    {{"--module", "{scratch}/missing.dll", "detect", "{lab}"}, 2, "--module before the command goes with --version only"},
};

TEST_F(BadInputTool, OneLineAndTheExitStatusOfItsKind) {
    for (const BadCase& c : kBadCases) {
        const std::vector<std::string> arguments = Arguments(c.arguments);
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const ToolRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_THAT(OneLine(run.err), StartsWith("serialkiv-host: "));
        // Sought in the unaltered error text, because some of the expected messages end with the
        // line break.
        EXPECT_THAT(run.err, HasSubstr(c.message));
        // Status 1 comes from a run that had begun, so its standard output is left unchecked. A
        // refused argument or file must leave standard output empty, so that a program reading it
        // gets no partial result.
        if (c.exitCode != 1) {
            EXPECT_EQ(run.out, "");
        }
    }
    // A store path in a missing folder is refused; the tool must not create the folder on the way.
    EXPECT_FALSE(std::filesystem::exists(Scratch("no-such-folder")));
}

TEST_F(BadInputTool, WithoutACommandTheOverviewGoesToStandardError) {
    const ToolRun run = Run({});
    // The same usage text that --help prints to standard output with status 0 counts as an error
    // here, since no command was given.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, StartsWith("Usage: serialkiv-host COMMAND"));
}

TEST_F(BadInputTool, AFailedRunLeavesTheStoreFileAsItWas) {
    const std::string store = Scratch("lab.json");
    ASSERT_EQ(Run({"detect", Example("lab-rack.json"), "--store", store}).exitCode, 0);
    const std::string before = FileBytes(store);
    // Taken after the good detection, so the store itself is in the list. Comparing it after each
    // run also shows a temporary file left behind, which the store's own bytes would not.
    const std::vector<std::string> files = ScratchFiles();
    const std::vector<std::vector<std::string>> failing = {
        {"detect", "{scratch}/no-port-list.json", "--store", store},  // the detection fails
        {"detect", "{scratch}/bad-com.json", "--store", store},       // the rack is refused
        {"find-board", "{lab}", "COM1", "--store", store},            // the query fails after a good detection
        {"apply", "{lab}", "COM6", "TransceiverMode=1", "--store", store},  // the driver refuses the setting
        {"apply", "{lab}", "COM6", "Bogus", "--store", store},
    };
    // Each run starts from the store that the runs before it had to leave alone, so one wrong
    // write would also show in the later cases. "{big}" cannot be used in this list: Arguments
    // would create big.json and so change the folder's listing itself.
    for (const std::vector<std::string>& arguments : failing) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        EXPECT_NE(Run(Arguments(arguments)).exitCode, 0);
        EXPECT_EQ(FileBytes(store), before);
        EXPECT_EQ(ScratchFiles(), files);
    }

    // A store that cannot be read must not be replaced by a new one either: the user's file may be
    // damaged but still worth keeping.
    const std::string broken = Scratch("not-json-store.json");
    EXPECT_EQ(Run({"detect", Example("lab-rack.json"), "--store", broken}).exitCode, 3);
    EXPECT_EQ(FileBytes(broken), "not json\n");
}

TEST_F(BadInputTool, EveryCommandHasHelp) {
    const ToolRun overview = Run({"--help"});
    EXPECT_EQ(overview.exitCode, 0);
    EXPECT_THAT(overview.out, StartsWith("Usage: serialkiv-host COMMAND"));
    for (const char* command :
         {"detect", "apply", "import", "find-board", "port-info", "compare-ports", "compare-boards", "describe"}) {
        SCOPED_TRACE(command);
        // The line break and the two blanks tie the name to the start of a line in the command
        // list; a mention within a sentence does not count.
        EXPECT_THAT(overview.out, HasSubstr(std::string("\n  ") + command + " "));
        const ToolRun help = Run({command, "--help"});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_THAT(help.out, StartsWith(std::string("Usage: serialkiv-host ") + command));
        EXPECT_THAT(help.out, HasSubstr("-h,--help"));
    }
    EXPECT_THAT(overview.out, HasSubstr("\n  --version "));
    EXPECT_THAT(overview.out, HasSubstr("user's locale"));
    // Each comparison tells what its own A and B are.
    const ToolRun boards = Run({"compare-boards", "--help"});
    EXPECT_THAT(boards.out, HasSubstr("the first board: its number in the detect tree"));
    EXPECT_THAT(boards.out, HasSubstr("the second board: its number in the detect tree"));
    // This looks for the letters, not the word: "import" or "support" anywhere in this help would
    // fail it too. The same holds for "board" in the help of compare-ports.
    EXPECT_THAT(boards.out, Not(HasSubstr("port")));
    const ToolRun ports = Run({"compare-ports", "--help"});
    EXPECT_THAT(ports.out, HasSubstr("the first port, COM3 say"));
    EXPECT_THAT(ports.out, HasSubstr("the second port, COM3 say"));
    EXPECT_THAT(ports.out, Not(HasSubstr("board")));
    // Asked for anywhere, help wins over everything else on the line.
    EXPECT_THAT(Run({"detect", "{nothing}", "--bogus", "-h"}).out, StartsWith("Usage: serialkiv-host detect RACK.json"));
}

// A number beyond its option's range is refused with the range that the
// option's help gives.
TEST_F(BadInputTool, ANumberOutOfRangeGivesTheRangeOfTheHelp) {
    struct NumberCase {
        std::vector<std::string> arguments;  // ending in the refused number
        std::string option;
    };
    // Each number is one above its limit: 256 for 255, 4294967296 for 4294967295, the same value
    // in hexadecimal, and 65537 for 65536. A limit that is off by one would therefore show.
    const NumberCase cases[] = {
        {{"import", "{lab}", "COM3", "--force-fifo", "256"}, "--force-fifo"},
        {{"import", "{lab}", "COM3", "--rx-fifo", "4294967296"}, "--rx-fifo"},
        {{"import", "{lab}", "COM3", "--mode", "0x100000000"}, "--mode"},
        {{"port-info", "{lab}", "COM3", "--label-size", "65537"}, "--label-size"},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.option);
        const ToolRun run = Run(Arguments(c.arguments));
        EXPECT_EQ(run.exitCode, 2);
        const std::size_t from = run.err.find("expected ");
        const std::size_t to = run.err.find(", got '" + c.arguments.back() + "'");
        // When "expected " is missing, its position is npos, the largest value there is; the
        // assertion then ends the test before substr could throw.
        ASSERT_LT(from, to) << run.err;
        // 9 is the length of "expected ". From "expected a whole number from 0 to 255, got '256'"
        // this keeps "a whole number from 0 to 255".
        const std::string range = run.err.substr(from + 9, to - from - 9);
        EXPECT_THAT(range, StartsWith("a whole number from 0 to "));
        const std::string help = Run({c.arguments.front(), "--help"}).out;
        const std::size_t line = help.find("\n  " + c.option + " ");
        ASSERT_NE(line, std::string::npos) << help;
        // The search for the end starts one past the line break that opens the match; otherwise it
        // would find that one and give an empty line. The range has to stand on the option's own
        // line, not on a continuation below it.
        EXPECT_THAT(help.substr(line, help.find('\n', line + 1) - line), HasSubstr(range));
    }
}

TEST_F(BadInputTool, VersionNamesTheToolAndTheModule) {
    const ToolRun run = Run({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    // Only the major number is fixed, here and for the module, so that a minor release does not
    // break the test.
    EXPECT_THAT(run.out, StartsWith("serialkiv-host 1."));
#if defined(_WIN32)
    EXPECT_THAT(run.out, HasSubstr("serialkiv.dll: 1."));
#else
    EXPECT_THAT(run.out, HasSubstr("libserialkiv.so: no version resource"));
#endif
}

// --version tells the version of the module that --module names, before or
// after it, and why there is none to tell.
TEST_F(BadInputTool, VersionOfTheNamedModule) {
    WriteScratch("text.dll", "not a module\n");
#if defined(_WIN32)
    // A real library other than the default module: its name in the output shows that --module was
    // followed.
    const std::string driver = ProgramDirectory() + "\\serial.dll";
    const char* ownVersion = "serial.dll: 1.";
    const char* textModule = "text.dll: no version resource";
#else
    const std::string driver = ProgramDirectory() + "/libserial.so";
    const char* ownVersion = "libserial.so: no version resource (a native build carries none)";
    // A native build gives a text file the same line as a real library; there, only a missing file
    // is told apart.
    const char* textModule = "text.dll: no version resource (a native build carries none)";
#endif
    const struct {
        std::vector<std::string> arguments;
        std::string line;
    } cases[] = {
        {{"--version", "--module", "{scratch}/missing.dll"}, "missing.dll: not found\n"},
        {{"--module", "{scratch}/missing.dll", "--version"}, "missing.dll: not found\n"},
        {{"--version", "--module", "{scratch}/"}, ": not found\n"},
        {{"--version", "--module", "{scratch}/text.dll"}, textModule},
        {{"--version", "--module", driver}, ownVersion},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> arguments = Arguments(c.arguments);
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const ToolRun run = Run(arguments);
        // A module that is missing or is none does not make --version fail: the line says so and
        // the status stays 0. For describe and detect the same missing file means status 1.
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_THAT(run.out, StartsWith("serialkiv-host 1."));
        EXPECT_THAT(run.out, HasSubstr(c.line));
    }
}

// Without --module a copy of the tool takes the module beside itself, else
// the one in the folder above (the package keeps the tools in tools/ below
// the module), and names the one beside when there is neither.
TEST_F(BadInputTool, DefaultModuleIsBesideTheToolElseInTheFolderAbove) {
    const std::filesystem::path built = std::filesystem::path(ToolProgram()).parent_path();
#if defined(_WIN32)
    // The tool comes first because front() is the program started below; the libraries after it
    // are copied along with it. The module is left out of the list, as its place is what each case
    // varies.
    const std::vector<std::string> toolFiles = {"serialkiv-host.exe", "simserial.dll", "cwzutils.dll"};
    const std::string module = "serialkiv.dll";
    const std::string version = ": 1.";
#else
    const std::vector<std::string> toolFiles = {"serialkiv-host"};
    const std::string module = "libserialkiv.so";
    const std::string version = ": no version resource (a native build carries none)";
#endif
    const struct {
        // Also the name of the case's own folder, which keeps a module placed for one case out of
        // reach of the others.
        std::string layout;
        bool beside;
        bool above;
        std::string reported;
    } cases[] = {
        {"beside-and-above", true, true, "beside-and-above/tools/" + module + version},
        {"above", false, true, "above/" + module + version},
        {"nowhere", false, false, "nowhere/tools/" + module + ": not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        // The tool goes into tools/, and "above" is the layout's folder around it. With a module
        // in both places, the one beside the tool must win.
        const std::filesystem::path tools = scratch_ / c.layout / "tools";
        std::filesystem::create_directories(tools);
        for (const std::string& file : toolFiles) std::filesystem::copy_file(built / file, tools / file);
        if (c.beside) std::filesystem::copy_file(built / module, tools / module);
        if (c.above) std::filesystem::copy_file(built / module, tools.parent_path() / module);
        const ToolRun run = RunProgram((tools / toolFiles.front()).string(), {"--version"}, scratch_);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::string out = run.out;
        // Windows prints backslashes; turning them round lets one expected path serve both
        // systems. In the "above" case the module's name must follow "above/" directly, so a path
        // by way of "tools/.." would not match.
        std::replace(out.begin(), out.end(), '\\', '/');
        EXPECT_THAT(out, HasSubstr(c.reported));
    }
}

}  // namespace
