// The natives of script files: the root class's file tests, FileReader and FileWriter, ResourceReader and ResourceWriter, BinWriter and BinReader.
#include "services/files/FileNatives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/Path.h"
#include "resources/SystemPath.h"
#include "runtime/Log.h"
#include "runtime/NativeRegistry.h"
#include "runtime/RuntimeError.h"
#include "runtime/natives/NativeSupport.h"
#include "services/files/ScriptFileDir.h"
#include "services/files/Streams.h"
#include "services/replay/ReadWatch.h"

namespace varno {
namespace {

// The stream a native was handed. A value that is no stream of that kind is a fault of
// the script (raised); a stream closed or freed before is not, and the native does nothing.
template <class T>
T* StreamArg(const TNativeCall& call, std::int32_t i, const char* native) {
    // A null result means the argument is not a stream of type T. The message starts with the
    // native's name so the script error points at the call.
    T* stream = NativeOf<T>(call.arg(i));
    if (stream == nullptr) throw ERuntimeError(std::string(native) + ": the argument is not an open stream.");
    return stream;
}

// The plain-file natives: an empty name of a reader or writer becomes "untitled".
std::string NameArg(const TNativeCall& call, std::int32_t i, bool emptyIsUntitled) {
    // Only the reader and writer natives pass true. The other callers use ToText of the argument
    // directly.
    std::string name = ToText(call.arg(i));
    if (name.empty() && emptyIsUntitled) name = "untitled";
    return name;
}

// Argument 1 is the name. Without it the native returns and sets no result. The directory is
// opened without being created, so when it is missing the name is not found and the result is 0.
void NativeFileExists(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(1)) return;
    const TScriptFileDir dir(ScriptFileDirPath(), TScriptFileDir::TCreate::No);
    call.setInt(dir.exists(ToText(call.arg(1))) ? 1 : 0);
}

// Sets 1 when the file was renamed, or when both names clean to the same entry. Sets 0 when the
// source is not a regular file or the target already exists.
void NativeMoveFile(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(2)) return;
    const TScriptFileDir dir(ScriptFileDirPath(), TScriptFileDir::TCreate::No);
    call.setInt(dir.move(ToText(call.arg(1)), ToText(call.arg(2))) ? 1 : 0);
}

// Sets 1 only when a regular file was unlinked. Directories and other kinds are refused with 0.
void NativeDeleteFile(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(1)) return;
    const TScriptFileDir dir(ScriptFileDirPath(), TScriptFileDir::TCreate::No);
    call.setInt(dir.remove(ToText(call.arg(1))) ? 1 : 0);
}

// The name is argument 2. On failure the result is 0. On success the new TFileReader takes
// ownership of the descriptor.
void NativeFileReader(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(2)) return;
    const std::string dirPath = ScriptFileDirPath();
    const TScriptFileDir dir(dirPath, TScriptFileDir::TCreate::No);
    const std::string name = NameArg(call, 2, true);
    const int fd = dir.openRead(name);
    // A recording keeps the hash of what the script reads (or that the file was missing).
    if (ReadWatch().listener) ReadWatch().noteOpen(std::filesystem::path(dirPath) / dir.entry(name).value_or(name), fd);
    if (fd < 0) {
        call.setInt(0);
        return;
    }
    call.setNative(new TFileReader(fd));
}

void NativeReaderClose(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(1)) return;
    // Shared by FileReader and ResourceReader, so it goes through their common base
    // TBufferedStream.
    StreamArg<TBufferedStream>(call, 1, "_n_close")->Close();
}

void NativeReaderEof(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(1)) return;
    // Sets 1 or 0.
    call.setInt(StreamArg<TBufferedInputStream>(call, 1, "_n_eof")->Eof() ? 1 : 0);
}

// The next byte, or null at the end (shared by FileReader and ResourceReader).
void NativeReadByte(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(1)) return;
    std::uint8_t byte = 0;
    // Read gives 0 at the end of the data and on a closed stream, so both read as null.
    if (StreamArg<TBufferedInputStream>(call, 1, "_n_read")->Read(&byte, 1) == 1) {
        call.setInt(byte);
    } else {
        call.setNull();
    }
}

void NativeReadLn(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(1)) return;
    // The line comes without its "\r" and "\n". An empty line gives "", and only the end of the
    // data gives null.
    if (const auto line = ReadLine(*StreamArg<TBufferedInputStream>(call, 1, "_n_readLn"))) {
        call.setString(*line);
    } else {
        call.setNull();
    }
}

void NativeFileWriter(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(2)) return;
    const std::string dirPath = ScriptFileDirPath();
    // The directory is created when missing, since writing may make the first file in it.
    const TScriptFileDir dir(dirPath, TScriptFileDir::TCreate::Yes);
    const std::optional<std::string> entry = dir.writableEntry(NameArg(call, 2, true));
    if (!entry) {
        call.setInt(0);
        return;
    }
    // The directory descriptor is duplicated with close-on-exec so the writer owns its own copy.
    // The original is closed by dir's destructor when this native returns. A failed duplicate
    // passes -1, and the writer then has no file.
    auto* writer = new TFileWriter(fcntl(dir.fd(), F_DUPFD_CLOEXEC, 0), *entry);
    // A writer that could not open its file is deleted here, and the script gets 0 instead of a
    // stream.
    if (writer->closed()) {
        delete writer;
        call.setInt(0);
        return;
    }
    call.setNative(writer);
}

void NativeWriterClose(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(1)) return;
    StreamArg<TBufferedOutputStream>(call, 1, "_n_close")->Close();
}

void NativeWriteByte(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(1)) return;
    // The stream is checked before the value, so a bad stream raises first.
    TBufferedOutputStream* out = StreamArg<TBufferedOutputStream>(call, 1, "_n_write");
    if (!call.has(2)) throw ERuntimeError("_n_write: the value to write is missing.");
    // Only the low 8 bits are written: 300 & 0xFF gives 44. The byte written is also returned.
    const auto byte = static_cast<std::uint8_t>(ToInt(call.arg(2)) & 0xFF);
    out->Write(&byte, 1);
    call.setInt(byte);
}

void NativeWriteText(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(1)) return;
    TBufferedOutputStream* out = StreamArg<TBufferedOutputStream>(call, 1, "_n_writeLn");
    if (!call.has(2)) throw ERuntimeError("_n_writeLn: the value to write is missing.");
    const std::string text = ToText(call.arg(2));
    // Writes the text's bytes as they are; no line end is appended here.
    out->Write(text.data(), text.size());
}

void NativeWriteInt(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(1)) return;
    TBufferedOutputStream* out = StreamArg<TBufferedOutputStream>(call, 1, "_n_writeInt");
    if (!call.has(2)) throw ERuntimeError("_n_writeInt: the value to write is missing.");
    // Written little-endian: 258 becomes 02 01 00 00. The original value is returned.
    const std::int32_t v = ToInt(call.arg(2));
    const auto u = static_cast<std::uint32_t>(v);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                                   static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
    out->Write(bytes, 4);
    call.setInt(v);
}

void NativeReadInt(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(1)) return;
    // Null when fewer than four bytes remain. The bytes that were there are consumed anyway.
    if (const auto v = ReadInt32(*StreamArg<TBufferedInputStream>(call, 1, "_n_readInt"))) {
        call.setInt(*v);
    } else {
        call.setNull();
    }
}

// An accessible file as the resource's URL names it. The file must lie where the host may
// write (the program, the project, the page's directory) and may not be a symbolic link.
struct TAccessiblePath {
    // The normalized path as the script sees it, used in log lines and error messages.
    std::string systemPath;
    // The same file as a host path, used to open it.
    std::filesystem::path host;
};

std::optional<TAccessiblePath> AccessiblePath(std::string_view getter) {
    // The getter is a script expression that yields the resource's URL. No value means no path.
    TValue* url = EvalValue(getter);
    if (url == nullptr) return std::nullopt;
    std::string path = ToText(*url);
    // A relative URL is resolved against the resource base directory before it is normalized and
    // checked.
    if (!IsAbsolutePath(path)) path = ResolvePath(path, ResourceBaseDir());
    path = NormalizePath(path);
    if (path.empty() || !IsWritablePath(path)) {
        Log("refused: " + path + " lies outside the project");
        return std::nullopt;
    }
    return TAccessiblePath{path, HostPath(path)};
}

// Opens the file without following a final link; raises the file-open error when it
// cannot be opened.
int OpenAccessible(const TAccessiblePath& path) {
    // O_NOFOLLOW refuses a link as the last component. O_NONBLOCK keeps a FIFO from blocking the
    // open, and the regular-file check then refuses it.
    const int fd = ::open(path.host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0) ::close(fd);
        throw ERuntimeError("Cannot open file \"" + path.systemPath + "\".");
    }
    // Clears the status flags, O_NONBLOCK among them, so later reads block normally.
    fcntl(fd, F_SETFL, 0);
    return fd;
}

bool IsMapFile(const std::string& path) { return path.size() >= 4 && path.ends_with(".map"); }

// Takes no arguments and reads the URL from the object the getter names. A refused path sets no
// result, while a file that cannot be opened raises.
void NativeResourceReaderInit(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    const std::optional<TAccessiblePath> path = AccessiblePath("$_tmp_rrdr.getURL()");
    if (!path) return;
    const int fd = OpenAccessible(*path);
    // ReadHeader has consumed the header, so a valid file's stream starts with the data after it.
    if (ReadHeader(fd).valid) {
        call.setNative(new TBufferedInputStream(fd));
        return;
    }
    Log("warning: not a varno accessible");
    // A .map file without the header is rewound and read whole. Any other file is closed and the
    // native sets no result.
    if (IsMapFile(path->systemPath) && lseek(fd, 0, SEEK_SET) == 0) {
        call.setNative(new TBufferedInputStream(fd));
        return;
    }
    Log("not a valid file. read aborted");
    ::close(fd);
}

void NativeResourceWriterInit(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    const std::optional<TAccessiblePath> path = AccessiblePath("$_tmp_rwrt.getURL()");
    if (!path) return;
    // The file must already exist, since OpenAccessible raises otherwise. It is opened only to
    // check its header and is closed again.
    const int fd = OpenAccessible(*path);
    const bool valid = ReadHeader(fd).valid;
    ::close(fd);
    if (!valid) {
        Log("warning: not a varno accessible");
        if (!IsMapFile(path->systemPath)) {
            Log("not a valid file. not wrote");
            return;
        }
    }
    // The stream takes ownership of the parent directory's descriptor. If this open fails it gets
    // -1 and has no file, which the closed() check below turns into the create error.
    const int dirFd = ::open(path->host.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    auto* out = new TBufferedOutputStream(dirFd, path->host.filename().string());
    if (out->closed()) {
        delete out;
        throw ERuntimeError("Cannot create file \"" + path->systemPath + "\".");
    }
    const TfHeader header = TfHeader::Standard();
    // Every ResourceWriter file starts with the standard header, including a .map file that had
    // none before.
    out->Write(header.bytes.data(), kHeaderSize);
    call.setNative(out);
}

void NativeBinWriterInit(TValue* slot, std::int32_t n, std::int32_t) {
    // Needs no arguments. The result is an empty in-memory writer.
    TNativeCall(slot, n).setNative(new TBinaryOutputStream());
}

void NativeBinWriterWriteInt(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(2)) return;
    // Appends four bytes, low byte first. This native needs both arguments and otherwise does
    // nothing.
    StreamArg<TBinaryOutputStream>(call, 1, "_n_writeInt")->WriteInt(ToInt(call.arg(2)));
}

void NativeBinWriterToB64(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(1)) return;
    // Encodes everything written so far; the writer stays usable.
    call.setString(EncodeBase64(StreamArg<TBinaryOutputStream>(call, 1, "_n_toB64")->bytes()));
}

void NativeBinWriterFree(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(1)) return;
    StreamArg<TBinaryOutputStream>(call, 1, "_n_free")->Free();
}

void NativeBinReaderInit(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    // A missing argument gives an empty text, so every read returns 0.
    const std::string text = call.has(1) ? ToText(call.arg(1)) : std::string();
    call.setNative(new TBinaryInputStream(DecodeBase64(text)));
}

void NativeBinReaderReadInt(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(1)) return;
    TBinaryInputStream* in = StreamArg<TBinaryInputStream>(call, 1, "_n_readInt");
    // A freed reader gives 0 without reading.
    call.setInt(in->freed() ? 0 : in->ReadInt());
}

void NativeBinReaderFree(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(1)) return;
    StreamArg<TBinaryInputStream>(call, 1, "_n_free")->Free();
}

}  // namespace

// Binds each native to a class name and a method name. FileReader and ResourceReader share the
// close and read-byte natives, FileWriter and ResourceWriter share the close and write-byte
// natives, and the two resource streams share the 32-bit integer natives.
void RegisterFileNatives(TNativeRegistry& natives) {
    constexpr std::string_view kObject = "classes.lang.Object";
    natives.add(kObject, "fileExists", NativeFileExists);
    natives.add(kObject, "moveFile", NativeMoveFile);
    natives.add(kObject, "deleteFile", NativeDeleteFile);

    constexpr std::string_view kBinWriter = "BinWriter";
    natives.add(kBinWriter, "_n_init", NativeBinWriterInit);
    natives.add(kBinWriter, "_n_writeInt", NativeBinWriterWriteInt);
    natives.add(kBinWriter, "_n_toB64", NativeBinWriterToB64);
    natives.add(kBinWriter, "_n_free", NativeBinWriterFree);
    constexpr std::string_view kBinReader = "BinReader";
    natives.add(kBinReader, "_n_init", NativeBinReaderInit);
    natives.add(kBinReader, "_n_readInt", NativeBinReaderReadInt);
    natives.add(kBinReader, "_n_free", NativeBinReaderFree);

    constexpr std::string_view kResourceReader = "ResourceReader";
    natives.add(kResourceReader, "_n_init", NativeResourceReaderInit);
    natives.add(kResourceReader, "_n_read", NativeReadByte);
    natives.add(kResourceReader, "_n_readInt", NativeReadInt);
    natives.add(kResourceReader, "_n_close", NativeReaderClose);
    constexpr std::string_view kResourceWriter = "ResourceWriter";
    natives.add(kResourceWriter, "_n_init", NativeResourceWriterInit);
    natives.add(kResourceWriter, "_n_write", NativeWriteByte);
    natives.add(kResourceWriter, "_n_writeInt", NativeWriteInt);
    natives.add(kResourceWriter, "_n_close", NativeWriterClose);

    constexpr std::string_view kFileReader = "FileReader";
    natives.add(kFileReader, "_n_FileReader", NativeFileReader);
    natives.add(kFileReader, "_n_close", NativeReaderClose);
    natives.add(kFileReader, "_n_eof", NativeReaderEof);
    natives.add(kFileReader, "_n_read", NativeReadByte);
    natives.add(kFileReader, "_n_readLn", NativeReadLn);
    constexpr std::string_view kFileWriter = "FileWriter";
    natives.add(kFileWriter, "_n_FileWriter", NativeFileWriter);
    natives.add(kFileWriter, "_n_close", NativeWriterClose);
    natives.add(kFileWriter, "_n_write", NativeWriteByte);
    natives.add(kFileWriter, "_n_writeLn", NativeWriteText);
}

}  // namespace varno
