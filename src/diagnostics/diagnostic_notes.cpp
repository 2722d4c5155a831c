/*
 * Turns what the layers below report into counts and failure lines on the calling thread's
 * diagnosed operation. Each note looks that operation up and does nothing without one; a failure
 * note then takes a line already begun with the export, step and subject, appends its own details
 * and hands it to the operation to write. The step and subject notes write nothing: they set the
 * state that later failure lines begin with, so they must come before the work they describe.
 */
#include "diagnostics/diagnostic_notes.h"

#include "serialkiv/property_names.h"
#include "serialkiv/status_names.h"

namespace diagnostics {
namespace {

// Subjects and attributes come from the driver and the store: at most this
// much of them goes into a line.
constexpr std::size_t kMostOfAText = 64;

// An HRESULT is signed and a failure is negative; the cast keeps its bits for the hexadecimal
// form.
void AppendStatus(DiagnosticsLine& line, HRESULT status) {
    line.Hex(static_cast<std::uint32_t>(status)).Text(" ").Text(SerialKivStatusName(status));
}

void AppendSystemError(DiagnosticsLine& line, DWORD error) {
    line.Text("system error ").Decimal(error).Text(" ").Text(SerialKivSystemErrorName(error));
}

void AppendStoreCall(DiagnosticsLine& line, const StoreCallSite& site) {
    line.Text("store call ").Text(site.method);
    if (site.property == 0) return;
    // An identifier without a known name still appears as its number, so the line can be traced
    // either way.
    if (const char* name = PropertyNameOf(site.property)) line.Text(" ").Text(name);
    line.Text(" ").Hex(site.property);
}

// A text of the store's, shown as the lines show every text: a unit
// outside printable ASCII becomes '?'.
struct NarrowedText {
    // A null text gives an empty one. The length is tested before the unit is read, so nothing
    // past the first 64 units is touched even when no terminator came among them.
    explicit NarrowedText(const WideChar* text) noexcept {
        std::size_t length = 0;
        for (; text != nullptr && length < kMostOfAText && text[length] != 0; ++length) {
            const WideChar unit = text[length];
            bytes[length] = unit >= ' ' && unit <= '~' ? static_cast<char>(unit) : '?';
        }
        // The length is at most 64 here, which is the last index of the 65 bytes.
        bytes[length] = '\0';
    }
    char bytes[kMostOfAText + 1];
};

}  // namespace

void detail::NoteStoreCall(const StoreCallSite& site, HRESULT result) noexcept {
    Operation* operation = CurrentOperation();
    // The callers' test covers the whole process: it also passes when only another thread's call
    // is diagnosed, and then there is nothing to note here.
    if (operation == nullptr) return;
    // Counted before the result is looked at, so the closing line's total includes failed calls.
    operation->CountStoreCall();
    if (!Failed(result)) return;
    DiagnosticsLine line = operation->FailureLine();
    AppendStoreCall(line, site);
    line.Text(": ");
    AppendStatus(line, result);
    operation->Write(line);
}

// Leaves the store call count alone, since no call took place.
void detail::NoteStoreCallNotMade(const StoreCallSite& site, HRESULT status) noexcept {
    Operation* operation = CurrentOperation();
    if (operation == nullptr) return;
    DiagnosticsLine line = operation->FailureLine();
    AppendStoreCall(line, site);
    line.Text(" not made, no interface to call: ");
    AppendStatus(line, status);
    operation->Write(line);
}

void detail::NoteReferenceCall() noexcept {
    if (Operation* operation = CurrentOperation()) operation->CountReferenceCall();
}

void detail::NoteTextFree() noexcept {
    if (Operation* operation = CurrentOperation()) operation->CountTextFree();
}

void detail::NoteDriverRequest(const DriverRequestSite& site, std::int32_t result) noexcept {
    Operation* operation = CurrentOperation();
    if (operation == nullptr) return;
    operation->CountDriverRequest();
    // Zero is the refusal here, the reverse of an HRESULT, where zero is success.
    if (result != 0) return;
    // A default stands in for an attribute that the driver may well not
    // know: counted for the closing line, a line of its own only on request.
    if (site.refusalGivesDefault) {
        operation->CountDefaultUsed();
        if (!operation->Verbose()) return;
    }
    DiagnosticsLine line = operation->FailureLine();
    line.Text("driver request ").Text(site.request);
    if (site.resource != nullptr) line.Text(" ").Text(site.resource, kMostOfAText);
    if (site.attribute != nullptr) line.Text(" ").Quoted(site.attribute, site.size);
    if (site.carriesValue) line.Text(" = ").Decimal(site.value);
    line.Text(" refused: ");
    if (site.refusalGivesDefault) {
        line.Text("default used");
    } else {
        // A refusal carries no code of its own, so the line shows the general failure status.
        AppendStatus(line, status::Fail);
    }
    operation->Write(line);
}

void detail::NoteDriverNotLoaded(const char* path) noexcept {
    // Taken first, before any other system call can overwrite it.
    const DWORD error = GetLastError();
    Operation* operation = CurrentOperation();
    if (operation == nullptr) return;
    DiagnosticsLine line = operation->FailureLine();
    line.Text("driver library ").Quoted(path).Text(" not loaded, ");
    AppendSystemError(line, error);
    // The loader gives a missing file and a missing dependency the same
    // error: whether the file is there tells them apart.
    if (error == ERROR_MOD_NOT_FOUND || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        // This call may change the thread's last error, which is harmless only because the
        // loader's error was saved above. A directory of that name counts as no file.
        const DWORD attributes = GetFileAttributesA(path);
        const bool fileThere = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        line.Text(fileThere ? " (the file is there: a library it depends on is missing)" : " (no such file)");
    } else if (error == ERROR_BAD_EXE_FORMAT) {
        line.Text(" (not a library of the module's machine)");
    } else if (error == ERROR_PROC_NOT_FOUND) {
        line.Text(" (a library it depends on lacks a function it imports)");
    }
    line.Text(": ");
    AppendStatus(line, status::Fail);
    operation->Write(line);
}

void detail::NoteDriverEntryMissing(const char* path, const char* entry) noexcept {
    // Read before anything else, as in NoteDriverNotLoaded.
    const DWORD error = GetLastError();
    Operation* operation = CurrentOperation();
    if (operation == nullptr) return;
    DiagnosticsLine line = operation->FailureLine();
    line.Text("driver library ").Quoted(path).Text(" has no entry ").Text(entry).Text(", ");
    AppendSystemError(line, error);
    line.Text(": ");
    AppendStatus(line, status::Fail);
    operation->Write(line);
}

void detail::NoteFailure(const char* what, const std::uint32_t* number, HRESULT status) noexcept {
    Operation* operation = CurrentOperation();
    if (operation == nullptr) return;
    DiagnosticsLine line = operation->FailureLine();
    line.Text(what);
    // The number comes by pointer so that a 0 can be shown; null means there is none.
    if (number != nullptr) line.Text(" ").Decimal(*number);
    line.Text(": ");
    AppendStatus(line, status);
    operation->Write(line);
}

void detail::NoteStep(Step step) noexcept {
    if (Operation* operation = CurrentOperation()) {
        operation->Enter(step);
        // Otherwise a failure early in the new step would name the port or board that the former
        // step ended on.
        operation->At().Clear();
    }
}

void detail::NoteSubject(const char* label, std::uint32_t number, const char* detail) noexcept {
    Operation* operation = CurrentOperation();
    if (operation == nullptr) return;
    Subject& subject = operation->At();
    subject.Clear();
    subject.Text(label, kMostOfAText);
    // Here 0 stands for no number, as AtPort passes it: "record" with 2 gives "record 2", with 0
    // just "record".
    if (number != 0) subject.Text(" ").Decimal(number);
    if (detail != nullptr) subject.Text(" ").Quoted(detail, kMostOfAText);
}

void detail::NoteStoreTextSubject(const char* label, std::uint32_t number, const WideChar* text) noexcept {
    // The narrowed text is a temporary that lives until NoteSubject has returned. A null text
    // arrives there as an empty one, so it is still quoted, not left out.
    NoteSubject(label, number, NarrowedText(text).bytes);
}

}  // namespace diagnostics
