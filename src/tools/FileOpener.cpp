// OpenFile and NewFile: the pause check, the name, the empty-page skeleton and the load.
#include "tools/FileOpener.h"

#include <exception>
#include <system_error>
#include <utility>

#include "base/MessageBox.h"
#include "base/Path.h"
#include "runtime/Log.h"
#include "runtime/Messages.h"
#include "runtime/Kernel.h"
#include "runtime/host/WindowChrome.h"

namespace varno {
namespace {

// "First press 'Stop' in the debug window."
constexpr const char* kStopFirst =
    "\x90\xe6\x82\xc9\x83\x66\x83\x6f\x83\x62\x83\x4f\x83\x45\x83\x42\x83\x93\x83\x68\x83\x45\x82\xcc\x81\x75"
    "\x92\xe2\x8e\x7e\x81\x76\x82\xf0\x89\x9f\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2";
// "Open file".
constexpr const char* kOpenTitle = "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x8a\x4a\x82\xad";
// "Specify a new file name".
constexpr const char* kNewTitle = "\x90\x56\x8b\x4b\x83\x74\x83\x40\x83\x43\x83\x8b\x96\xbc\x82\xcc\x8e\x77\x92\xe8";
// "Varno resource file|*.cmml|Varno script file|*.varno".
constexpr const char* kFilter =
    "Varno\x83\x8a\x83\x5c\x81\x5b\x83\x58\x83\x74\x83\x40\x83\x43\x83\x8b|*.cmml|"
    "Varno\x83\x58\x83\x4e\x83\x8a\x83\x76\x83\x67\x83\x74\x83\x40\x83\x43\x83\x8b|*.varno";

}  // namespace

std::string EmptyPageSkeleton() {
    return "<resourcelist name=\"usr\">\r\n"
           " <resourcelist name=\"patterns\">\r\n"
           " </resourcelist>\r\n"
           " <resourcelist name=\"classes\">\r\n"
           " </resourcelist>\r\n"
           " <resourcelist name=\"gen\">\r\n"
           " </resourcelist>\r\n"
           "</resourcelist>\r\n";
}

TFileOpener::TFileOpener(std::function<void(const std::string&)> openPage, IWindowChrome* chrome)
    : m_openPage(std::move(openPage)), m_chrome(chrome) {}

TOpenResult TFileOpener::openFile() { return open(kOpenTitle); }

TOpenResult TFileOpener::newFile() { return open(kNewTitle); }

std::optional<TFileDialogRequest> TFileOpener::takeDialogRequest() { return std::exchange(m_dialog, std::nullopt); }

void TFileOpener::setCurrentFile(std::string path) {
    m_currentFile = std::move(path);
    if (m_chrome != nullptr) m_chrome->setCaption(TWindowKind::Loader, m_currentFile);
}

TOpenResult TFileOpener::open(std::string_view dialogTitle) {
    // 1. A page cannot be replaced under a paused process.
    if (ProcessGlobals().stopped) {
        ShowMessage(GetMsg(kStopFirst));
        return TOpenResult::Refused;
    }
    // 2 and 3. The handed-over name, or the dialog's answer later on.
    if (!m_pending) {
        if (!m_dialogAvailable) {
            Log("OpenFile: no file name given");
            return TOpenResult::NoName;
        }
        m_dialog = TFileDialogRequest{GetMsg(dialogTitle), GetMsg(kFilter)};
        return TOpenResult::AskingName;
    }
    const std::string path = std::exchange(m_pending, std::nullopt).value();
    if (path.empty()) return TOpenResult::NoName;

    // 4. A missing file starts as an empty page.
    const std::filesystem::path file = HostPath(path);
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        if (!WriteFileBytes(file, EmptyPageSkeleton())) {
            ReportError(path + GetMsg(" cannot be created."), true);
            return TOpenResult::Failed;
        }
        Log("Created " + path);
    }

    // 5. Load it as the current page; it becomes the current file, then its resources start.
    if (!m_openPage) {
        Log("OpenFile: no page loader to open " + path);
        return TOpenResult::Failed;
    }
    try {
        m_openPage(path);
    } catch (const std::exception& e) {
        ReportError(e.what(), true);
        return TOpenResult::Failed;
    }
    setCurrentFile(path);
    return TOpenResult::Opened;
}

}  // namespace varno
