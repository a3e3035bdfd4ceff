#pragma once

#include "vantiro/burndrive/block_source.h"
#include "vantiro/dvdenginex/image_item.h"
#include "vantiro/dvdenginex/image_settings.h"
#include "vantiro/mastering/compilation.h"
#include "vantiro/mastering/image_settings.h"
#include "vantiro/mastering/image_stream.h"

#include <QList>
#include <functional>
#include <memory>

// The image of a data write: the engine's compilation and settings in the
// mastering library's terms, and the blocks of a stream or a file as a
// source for the drive layer.
namespace vantiro::dvdenginex {

mastering::ImageSettings masteringSettingsOf(const DataImageSettings& settings);
struct BurnOrigin;
// Where the entries of an opened image or imported session are read from.
using OriginReader = std::function<std::shared_ptr<mastering::BlockReader>(const BurnOrigin&)>;

// Throws mastering::MasteringError when an entry cannot go into the image.
mastering::Compilation masteringCompilationOf(const QList<ImageItem>& entries, const OriginReader& readerFor);

// Reads an image stream; a failure becomes the source's failure.
class StreamBlockSource : public burndrive::BlockSource {
 public:
  explicit StreamBlockSource(mastering::ImageStream& stream) : stream_(stream) {}
  std::int64_t blockCount() const override { return static_cast<std::int64_t>(stream_.blockCount()); }
  bool read(std::int64_t index, std::int32_t count, std::byte* out) override;
  Failure failure() const override { return failure_; }

 private:
  mastering::ImageStream& stream_;
  Failure failure_;
};

// Reads the 2048-byte blocks of any BlockReader (an image file, a drive).
class ReaderBlockSource : public burndrive::BlockSource {
 public:
  ReaderBlockSource(std::shared_ptr<mastering::BlockReader> reader, QString path)
      : reader_(std::move(reader)), path_(std::move(path)) {}
  std::int64_t blockCount() const override { return static_cast<std::int64_t>(reader_->blockCount()); }
  bool read(std::int64_t index, std::int32_t count, std::byte* out) override;
  Failure failure() const override { return failure_; }

 private:
  std::shared_ptr<mastering::BlockReader> reader_;
  QString path_;
  Failure failure_;
};

}  // namespace vantiro::dvdenginex
