#pragma once

#include "vantiro/mastering/compilation.h"
#include "vantiro/mastering/image_settings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vantiro::mastering {

class Layout;
class ImageStream;

// Progress of a write: blocks done out of the total; returning false cancels.
using WriteProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// A source file that could not be read whole; the stream goes on with zeros
// in its place when the handler returns true, and throws when it returns false.
struct FileProblem {
  std::string path;
  std::string message;
};
using FileProblemHandler = std::function<bool(const FileProblem&)>;

// One session laid out and produced block by block. The size is known as soon
// as it is made; blocks are read on demand from the sources, so nothing is
// staged on disk. The compilation may change afterwards without affecting it.
class ImageStream {
 public:
  // Throws MasteringError (kind Settings) when the compilation cannot be
  // written with these settings.
  ImageStream(const Compilation& compilation, const ImageSettings& settings);
  ~ImageStream();
  ImageStream(ImageStream&&) noexcept;
  ImageStream& operator=(ImageStream&&) noexcept;

  static constexpr std::uint32_t blockSize() { return kBlockSize; }
  // First block of the session on the medium (0 unless appending).
  std::uint64_t startLba() const;
  // Blocks of this session, and the bytes a writer must have room for.
  std::uint64_t blockCount() const;
  std::uint64_t requiredBytes() const { return blockCount() * kBlockSize; }

  // Fills count blocks starting at index (0 = the session's first block).
  void read(std::uint64_t index, std::uint32_t count, std::byte* out);

  void setFileProblemHandler(FileProblemHandler handler);

  // The volume descriptors at the session's block 16 onward. Writers of
  // overwritable media (image files) also put them at block 16 of the medium,
  // where readers without a table of contents look for the newest session.
  std::uint32_t descriptorBlockCount() const;

 private:
  friend void writeImageFile(ImageStream&, const std::string&, const WriteProgress&);
  std::unique_ptr<Layout> layout_;
};

// Writes the stream to a new image file (replacing an existing one). File
// data goes from the source files into the image inside the kernel where the
// file systems allow it, so a large image costs about what copying its files does.
void writeImageFile(ImageStream& stream, const std::string& path, const WriteProgress& progress = {});

// Appends the stream as a new session to an existing image file: the session
// goes at its startLba and the volume descriptors at block 16 are replaced
// by the new session's. As on other multi-session image files, the copy at
// block 16 gives the volume's whole size and the session's own descriptors
// the session's size, so each session leads to the next.
void appendToImageFile(ImageStream& stream, const std::string& path, const WriteProgress& progress = {});

// Where the next session of an image file starts: the end of its newest
// session, as the volume descriptors at block 16 record it, rounded up to 32
// blocks. Padding that other writers leave after a session is not counted,
// so sessions follow each other where other multi-session tools look for
// them. An image without ISO 9660 descriptors ends where its file ends.
std::uint64_t nextSessionStart(const BlockReader& medium);

}  // namespace vantiro::mastering
