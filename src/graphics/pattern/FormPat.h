// TFormPat: what the pattern dialog ("Glyph") does, without its window: the grid, the boxes, Add, Delete.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varno {

// One row of the dialog's grid: a resource of "usr.patterns" (name, file).
struct TPatRow {
    std::string name;
    std::string file;
    friend bool operator==(const TPatRow&, const TPatRow&) = default;
};

// The window draws the grid (a fixed header row "name", "file", then rows()), a name box,
// a file box and the buttons "Add", "Delete" and "Edit", and calls these operations. The
// file dialog (filter "bmp/png|*.bmp;*.png", default extension "bmp") is the window's; it
// opens in projectDir(). Messages go through the message-text lookup and a message box.
class TFormPat {
public:
    // projectDir: the project's directory (a system path); empty: the resource base
    // directory at the time of each use.
    explicit TFormPat(std::string projectDir = {}) : m_projectDir(std::move(projectDir)) {}

    // Showing or activating the dialog: fills the grid with the resources of
    // "usr.patterns" and one empty row after them (only that row without the folder).
    void refill();
    const std::vector<TPatRow>& rows() const { return m_rows; }
    // Clicking row i: copies its file and then its name into the boxes.
    void selectRow(std::size_t i);

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& file() const { return m_file; }
    // Changing the file box's text also sets the name box to PatternNameOf(file).
    void setFile(std::string file);

    // "Add", once the file dialog has chosen a file (chosen empty: the dialog was
    // cancelled, nothing happens). A file outside the project's directory is first copied
    // into it, replacing a file of the same name, and the copy is used; the file box shows
    // the file. Then the name box must hold a valid name (else name + ": Invalid name.");
    // without a folder "usr.patterns" nothing more happens; a name the folder already
    // holds shows name + " already exists."; otherwise a cpattern of that name and file
    // joins the folder, the patterns are reloaded (ReloadAllPatterns), the grid is refilled
    // and both boxes are emptied.
    void add(const std::string& chosen);
    // "Delete": removes the resource of "usr.patterns" named in the name box and refills
    // the grid; shows the name when there is no such resource. Patterns are not reloaded.
    void remove();
    // "Edit": the host path of the file in the file box, when it exists, for the window to
    // open with its associated program; none otherwise.
    std::optional<std::filesystem::path> fileToEdit() const;

    // The directory the file dialog opens in and Add copies files into.
    std::string projectDir() const;

private:
    std::string m_projectDir;
    std::vector<TPatRow> m_rows;
    std::string m_name = "$";
    std::string m_file;
};

// The name the dialog proposes for an image file: "$pat_" followed by the file's name
// without its directory and its extension, keeping only letters, digits and underscores.
std::string PatternNameOf(std::string_view file);

// A pattern variable name: "$" followed only by ASCII letters, digits, underscores or
// two-byte characters.
bool IsValidPatternName(std::string_view name);

}  // namespace varno
