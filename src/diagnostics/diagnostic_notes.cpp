#include "diagnostics/diagnostic_notes.h"

#include "diagnostics/status_names.h"

namespace diagnostics {
namespace {

// Subjects and attributes come from the driver and the store: at most this
// much of them goes into a line.
constexpr std::size_t kMostOfAText = 64;

void AppendStatus(DiagnosticsLine& line, HRESULT status) {
    line.Hex(static_cast<std::uint32_t>(status)).Text(" ").Text(StatusName(status));
}

void AppendStoreCall(DiagnosticsLine& line, const StoreCallSite& site) {
    line.Text("store call ").Text(site.method);
    if (site.property != 0) line.Text(" ").Hex(site.property);
}

}  // namespace

void detail::NoteStoreCall(const StoreCallSite& site, HRESULT result) noexcept {
    Operation* operation = CurrentOperation();
    if (operation == nullptr) return;
    operation->CountStoreCall();
    if (!Failed(result)) return;
    DiagnosticsLine line = operation->FailureLine();
    AppendStoreCall(line, site);
    line.Text(": ");
    AppendStatus(line, result);
    operation->Write(line);
}

void detail::NoteStoreCallNotMade(const StoreCallSite& site, HRESULT status) noexcept {
    Operation* operation = CurrentOperation();
    if (operation == nullptr) return;
    DiagnosticsLine line = operation->FailureLine();
    AppendStoreCall(line, site);
    line.Text(" not made, no interface to call: ");
    AppendStatus(line, status);
    operation->Write(line);
}

void detail::NoteDriverRequest(const DriverRequestSite& site, std::int32_t result) noexcept {
    Operation* operation = CurrentOperation();
    if (operation == nullptr) return;
    operation->CountDriverRequest();
    if (result != 0) return;
    DiagnosticsLine line = operation->FailureLine();
    line.Text("driver request ").Text(site.request);
    if (site.resource != nullptr) line.Text(" ").Text(site.resource, kMostOfAText);
    if (site.attribute != nullptr) line.Text(" ").Quoted(site.attribute, site.size);
    if (site.carriesValue) line.Text(" = ").Decimal(site.value);
    line.Text(" refused: ");
    if (site.refusalGivesDefault) {
        line.Text("default used");
    } else {
        AppendStatus(line, status::Fail);
    }
    operation->Write(line);
}

void detail::NoteFailure(const char* what, const std::uint32_t* number, HRESULT status) noexcept {
    Operation* operation = CurrentOperation();
    if (operation == nullptr) return;
    DiagnosticsLine line = operation->FailureLine();
    line.Text(what);
    if (number != nullptr) line.Text(" ").Decimal(*number);
    line.Text(": ");
    AppendStatus(line, status);
    operation->Write(line);
}

void detail::NoteStep(Step step) noexcept {
    if (Operation* operation = CurrentOperation()) {
        operation->Enter(step);
        operation->At().Clear();
    }
}

void detail::NoteSubject(const char* label, std::uint32_t number, const char* detail) noexcept {
    Operation* operation = CurrentOperation();
    if (operation == nullptr) return;
    Subject& subject = operation->At();
    subject.Clear();
    subject.Text(label, kMostOfAText);
    if (number != 0) subject.Text(" ").Decimal(number);
    if (detail != nullptr) subject.Text(" ").Quoted(detail, kMostOfAText);
}

}  // namespace diagnostics
