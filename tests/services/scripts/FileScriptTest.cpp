// The file natives reached from scripts through the kernel's classes: round trips, the sandbox, the accessible files.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "KernelFixture.h"
#include "base/Path.h"
#include "runtime/Kernel.h"
#include "runtime/NativeRegistry.h"
#include "runtime/RuntimeError.h"
#include "services/files/FileNatives.h"

namespace varno {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class FileScripts : public test::TKernelFixture {
protected:
    void SetUp() override {
        TKernelFixture::SetUp();
        // A ResourceReader or ResourceWriter of the test reads the file named by $_test_url.
        for (const char* cls : {"classes/customres/ResourceReader.varno", "classes/customres/ResourceWriter.varno"}) {
            edit(cls, "function open() {", "function getURL() { return $_test_url; }\nfunction open() {");
        }
        Boot();
        fs::create_directories(page());
        SetResourceBaseDir(SystemPath(page()));
    }
    fs::path page() const { return dir() / "page"; }
    fs::path files() const { return page() / "files"; }
    void setText(const std::string& global, const std::string& text) {
        TValue v = TValue::Null();
        SetString(v, text);
        SetGlobal(global, v);
        Release(v);
    }
};

// Names given to the file natives resolve inside files(), so the script's "save.txt" ends up as
// files()/save.txt.
TEST_F(FileScripts, TextAndBytesRoundTripThroughFilesNextToThePage) {
    // write() keeps only the low byte of its argument, so 256 + 65 becomes 65, an 'A'. The two
    // single writes of 13 and 10 put the line break between "ab" and "cd".
    run("w = new FileWriter(\"save.txt\"); $open = w.isOpen();"
        "w.writeText(\"ab\"); w.write(13); w.write(10); w.writeText(\"cd\"); w.write(256 + 65); w.close();"
        "w.close();");  // closing twice does nothing
    EXPECT_EQ(globalText("$open"), "1");
    EXPECT_EQ(*ReadFileBytes(files() / "save.txt"), "ab\r\ncdA");
    // The file is opened as "SAVE.TXT" although it was written as "save.txt". readLn splits at the
    // line break, and a third call past the end gives null. After close(), read() gives null as
    // well. fileExists("") is false. A second deleteFile on the same name returns 0, and a reader
    // on a missing file reports that it is not open.
    run("r = new FileReader(\"SAVE.TXT\"); $a = r.readLn(); $b = r.readLn(); $c = r.readLn(); $eof = r.eof();"
        "r.close(); $after = r.read();"
        "$exists = fileExists(\"save.txt\"); $none = fileExists(\"\");"
        "$moved = moveFile(\"save.txt\", \"kept.txt\"); $gone = fileExists(\"save.txt\");"
        "$deleted = deleteFile(\"kept.txt\"); $again = deleteFile(\"kept.txt\");"
        "m = new FileReader(\"missing.txt\"); $missing = m.isOpen();");
    EXPECT_EQ(globalText("$a"), "ab");
    EXPECT_EQ(globalText("$b"), "cdA");
    EXPECT_EQ(global("$c").tag, tvNull);
    EXPECT_EQ(globalText("$eof"), "1");
    EXPECT_EQ(global("$after").tag, tvNull);
    EXPECT_EQ(globalText("$exists"), "1");
    EXPECT_EQ(globalText("$none"), "0");
    EXPECT_EQ(globalText("$moved"), "1");
    EXPECT_EQ(globalText("$gone"), "0");
    EXPECT_EQ(globalText("$deleted"), "1");
    EXPECT_EQ(globalText("$again"), "0");
    EXPECT_EQ(globalText("$missing"), "0");
}

TEST_F(FileScripts, BinaryStreamsTravelAsBase64) {
    run("w = new BinWriter(); w.writeInt(1); w.writeInt(-1); $text = w.toBase64(); w.free(); w.free();"
        "r = new BinReader($text); $x = r.readInt(); $y = r.readInt(); $z = r.readInt(); r.free();");
    EXPECT_EQ(globalText("$text"), "AQAAAP////8=");
    EXPECT_EQ(globalText("$x"), "1");
    EXPECT_EQ(globalText("$y"), "-1");
    EXPECT_EQ(globalText("$z"), "0");
}

// The stale handles are taken from the wrappers' _s fields while the streams are still open. They
// are then replayed straight into the registered routines after the streams were closed or freed.
TEST_F(FileScripts, AStreamUsedAfterCloseOrFreedTwiceDoesNothing) {
    // Scripts cannot call a class's natives from outside it, so the test calls the routines
    // as the interpreter would, with the stale references the wrappers have dropped.
    TNativeRegistry natives({"classes.lang.Object", "FileReader", "FileWriter", "BinWriter", "BinReader",
                             "ResourceReader", "ResourceWriter"});
    RegisterFileNatives(natives);
    const auto call = [&](const char* cls, const char* name, std::vector<TValue> args) {
        // One slot per argument plus the result slot. Every slot starts as Int(-99), so a routine
        // that leaves the result untouched gives a visible value.
        std::vector<TValue> stack(args.size() + 1, TValue::Int(-99));
        TValue* slot = &stack[args.size()];
        // Arguments sit below the result slot, first argument nearest. With two arguments the slot
        // is stack[2], args[0] goes to stack[1] and args[1] to stack[0].
        for (std::size_t i = 0; i < args.size(); ++i) slot[-static_cast<std::ptrdiff_t>(i + 1)] = args[i];
        // The routine gets the slot pointer and the argument count, and its result is read back
        // from the same slot.
        natives.find(cls, name)(slot, static_cast<std::int32_t>(args.size()), 0);
        return *slot;
    };
    run("w = new FileWriter(\"x.txt\"); $_w = w._s; w.close();"
        "r = new FileReader(\"x.txt\"); $_r = r._s; r.close();"
        "b = new BinWriter(); $_b = b._s; b.free();");
    const TValue w = global("$_w");
    const TValue r = global("$_r");
    const TValue b = global("$_b");
    ASSERT_EQ(w.tag, tvNative);
    // Writing 65 and closing through the stale writer handle must leave x.txt empty.
    call("FileWriter", "_n_write", {w, TValue::Int(65)});
    call("FileWriter", "_n_close", {w});
    EXPECT_EQ(*ReadFileBytes(files() / "x.txt"), "");
    EXPECT_EQ(call("FileReader", "_n_read", {r}).tag, tvNull);
    EXPECT_EQ(call("FileReader", "_n_eof", {r}).asInt(), 1);
    call("FileReader", "_n_close", {r});
    call("BinWriter", "_n_free", {b});
    call("BinWriter", "_n_writeInt", {b, TValue::Int(1)});
    // toB64 on the freed BinWriter yields empty text, even after the writeInt above.
    const TValue text = call("BinWriter", "_n_toB64", {b});
    EXPECT_EQ(ToText(text), "");
    // Something that is no stream at all is the script's fault; the writer wants a value.
    EXPECT_THROW(call("FileReader", "_n_read", {TValue::Int(12345)}), ERuntimeError);
    EXPECT_THROW(call("FileWriter", "_n_write", {w}), ERuntimeError);
}

// level.map has no header. readInt takes the first four bytes (5) and read takes the fifth (7). A
// further read at the end gives null.
TEST_F(FileScripts, MapFilesAreReadFromTheirFirstByteAndGainAHeaderWhenWritten) {
    WriteFileBytes(page() / "level.map", std::string("\x05\x00\x00\x00\x07", 5));
    setText("$_test_url", SystemPath(page() / "level.map"));
    // Once the writer has written it, the file is reopened with the same reader. writeInt(258)
    // comes back whole, and write(511) keeps its low byte, 511 & 0xFF = 255. The file holds only
    // those five bytes after the header, so the last readInt gives null.
    run("r = new ResourceReader(); $ok = r.open(); $i = r.readInt(); $b = r.read(); $end = r.read(); r.close();"
        "w = new ResourceWriter(); $wok = w.open(); w.writeInt(258); w.write(511); w.close();"
        "r.open(); $j = r.readInt(); $k = r.read(); $short = r.readInt(); r.close();");
    EXPECT_EQ(globalText("$ok"), "1");
    EXPECT_EQ(globalText("$i"), "5");
    EXPECT_EQ(globalText("$b"), "7");
    EXPECT_EQ(global("$end").tag, tvNull);
    EXPECT_EQ(globalText("$wok"), "1");
    const std::string bytes = *ReadFileBytes(page() / "level.map");
    // The header is 96 bytes, followed by 4 bytes from writeInt and 1 from write.
    ASSERT_EQ(bytes.size(), 96u + 5u);
    EXPECT_EQ(bytes.substr(0, 30), "VARNO_ACCESSIBLE_FILE_0001____");
    EXPECT_EQ(globalText("$j"), "258");
    EXPECT_EQ(globalText("$k"), "255");
    EXPECT_EQ(global("$short").tag, tvNull);

    // Not accessible and not a map: refused; outside the project: refused without reading.
    WriteFileBytes(page() / "plain.dat", "hello");
    setText("$_test_url", SystemPath(page() / "plain.dat"));
    // plain.dat has neither the header nor the .map name, so both open() calls return 0.
    run("r = new ResourceReader(); $plain = r.open(); w = new ResourceWriter(); $plainw = w.open();");
    EXPECT_EQ(globalText("$plain"), "0");
    EXPECT_EQ(globalText("$plainw"), "0");
    // The refused writer did not touch the file's contents.
    EXPECT_EQ(*ReadFileBytes(page() / "plain.dat"), "hello");
    setText("$_test_url", "\\etc\\passwd");
    run("r = new ResourceReader(); $outside = r.open();");
    EXPECT_EQ(globalText("$outside"), "0");
    // A file that does not exist raises the file-open error.
    setText("$_test_url", SystemPath(page() / "none.map"));
    // Unlike the refusals above, a missing file makes Eval fail instead of open() returning 0.
    EXPECT_NE(Eval("extends classes.lang.Object; r = new ResourceReader(); r.open();"), kEvalOk);
}

// The same hostile names as the sandbox table, this time through every file native.
TEST_F(FileScripts, HostileNamesLeaveEverythingOutsideFilesAlone) {
    // secret.txt lies outside page() and other.txt lies outside files(). Only files() may be
    // touched.
    WriteFileBytes(dir() / "secret.txt", "secret");
    WriteFileBytes(page() / "other.txt", "other");
    fs::create_directories(files());
    // The symlink in files() points at secret.txt, so following it would reach the forbidden file.
    fs::create_symlink(dir() / "secret.txt", files() / "link");
    // The "s" suffix keeps the embedded NUL in that name. Without it the string would end at "ok".
    const std::string names[] = {
        "..\\secret.txt", "../secret.txt", "..\\..\\secret.txt", "/etc/passwd", "C:\\secret.txt", "..", ".",
        "..\\", "ok\0../secret.txt"s, "a\nb", std::string(300, 'a'), "\x95\\..\\secret.txt", "\x95", "link",
        "LINK", ".~x", "..\\FILES\\..\\other.txt", "\\\\server\\share\\secret.txt",
    };
    // Maps each watched file to its contents, and each entry of dir() and page() to a "*". A
    // changed file, a new entry or a removed entry therefore changes the map. The contents of
    // files() itself are not listed.
    const auto snapshot = [&] {
        std::map<std::string, std::string> seen;
        for (const fs::path& p : {dir() / "secret.txt", page() / "other.txt"}) seen[p.string()] = *ReadFileBytes(p);
        for (const auto& entry : fs::directory_iterator(dir())) seen[entry.path().string()] += "*";
        for (const auto& entry : fs::directory_iterator(page())) seen[entry.path().string()] += "*";
        return seen;
    };
    const auto before = snapshot();
    for (const std::string& name : names) {
        // PrintToString escapes NUL, newline and high bytes, so a failure shows which name caused
        // it.
        SCOPED_TRACE(testing::PrintToString(name));
        setText("$n", name);
        // Each name goes through existence, read, write, delete and a move that is moved back.
        run("$e = fileExists($n); r = new FileReader($n); $text = r.readLn(); r.close();"
            "w = new FileWriter($n); w.writeText(\"x\"); w.close(); $d = deleteFile($n);"
            "$m = moveFile($n, \"m.txt\"); moveFile(\"m.txt\", $n);");
        EXPECT_NE(globalText("$text"), "secret");
    }
    EXPECT_EQ(snapshot(), before);
    // The link must still be a symlink, neither deleted nor replaced by a regular file.
    EXPECT_TRUE(fs::is_symlink(files() / "link"));
}

}  // namespace
}  // namespace varno
