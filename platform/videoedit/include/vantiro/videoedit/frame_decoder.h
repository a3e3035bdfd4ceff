#pragma once

#include <QImage>
#include <QString>

#include <memory>
#include <optional>

namespace vantiro::videoedit {

struct DecodedFrame {
  QImage picture;
  double seconds = 0.0;  // presentation time in the file
};

// Decodes the pictures of one file in order, from a start time on, into
// 32-bit RGB images. Pictures before the start are decoded and dropped.
class FrameDecoder {
 public:
  FrameDecoder();
  ~FrameDecoder();
  FrameDecoder(const FrameDecoder&) = delete;
  FrameDecoder& operator=(const FrameDecoder&) = delete;

  bool open(const QString& path, double startSeconds);
  std::optional<DecodedFrame> next();
  void close();  // nothing at the end of the file or on an error

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace vantiro::videoedit
