#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace vantiro::nctaudiofile {

// The tags and format values of one file.
struct TagValues {
  QString Title;
  QString Artist;
  QString Album;
  std::int16_t Genre = 255;  // the ID3v1 genre index of GenreName; 255 when it has none
  QString GenreName;
  QString Copyright;
  QString Comments;
  std::int32_t Year = 0;
  std::int16_t Track = 0;
  QString Composer;
  QString URL;
  QString EncodedBy;
  QString OriginalArtist;
};

struct FormatValues {
  QString FormatString;  // the container's description
  int Frequency = 0;     // Hz
  int Bitrate = 0;       // bits per second
  int Duration = 0;      // milliseconds
  int Channels = 0;
  int Samples = 0;  // per channel
  int Size = 0;     // bytes of the file
  int BitsPerSample = 0;
  int FormatTag = 0;  // the WAVE format tag of the audio codec; 0 when it has none
};

// Reads and writes the tags of a file: ID3v2 in MP3 and MP2, ASF attributes
// in WMA, the format's own tags elsewhere. Format values come from the
// decoder, so every file the reader opens has them.
class AudioTagInfo {
 public:
  using Factory = std::function<std::unique_ptr<AudioTagInfo>()>;
  static std::unique_ptr<AudioTagInfo> create();
  static void setFactory(Factory factory);

  virtual ~AudioTagInfo() = default;

  // Resets every property, then reads the file's. Throws AudioFileError
  // when the file cannot be read; the properties are then empty.
  virtual void ReadTags(const QString& path) = 0;
  // Writes the 13 tag properties into the file. Throws AudioFileError on failure.
  virtual void WriteTags(const QString& path) = 0;

  TagValues tags;
  FormatValues format;

  QString Title() const { return tags.Title; }
  void setTitle(const QString& v) { tags.Title = v; }
  QString Artist() const { return tags.Artist; }
  void setArtist(const QString& v) { tags.Artist = v; }
  QString Album() const { return tags.Album; }
  void setAlbum(const QString& v) { tags.Album = v; }
  std::int16_t Genre() const { return tags.Genre; }
  void setGenre(std::int16_t v) { tags.Genre = v; }
  QString GenreName() const { return tags.GenreName; }
  void setGenreName(const QString& v) { tags.GenreName = v; }
  QString Copyright() const { return tags.Copyright; }
  void setCopyright(const QString& v) { tags.Copyright = v; }
  QString Comments() const { return tags.Comments; }
  void setComments(const QString& v) { tags.Comments = v; }
  std::int32_t Year() const { return tags.Year; }
  void setYear(std::int32_t v) { tags.Year = v; }
  std::int16_t Track() const { return tags.Track; }
  void setTrack(std::int16_t v) { tags.Track = v; }
  QString Composer() const { return tags.Composer; }
  void setComposer(const QString& v) { tags.Composer = v; }
  QString URL() const { return tags.URL; }
  void setURL(const QString& v) { tags.URL = v; }
  QString EncodedBy() const { return tags.EncodedBy; }
  void setEncodedBy(const QString& v) { tags.EncodedBy = v; }
  QString OriginalArtist() const { return tags.OriginalArtist; }
  void setOriginalArtist(const QString& v) { tags.OriginalArtist = v; }

  QString FormatString() const { return format.FormatString; }
  int Frequency() const { return format.Frequency; }
  int Bitrate() const { return format.Bitrate; }
  int Duration() const { return format.Duration; }
  int Channels() const { return format.Channels; }
  int Samples() const { return format.Samples; }
  int Size() const { return format.Size; }
  int BitsPerSample() const { return format.BitsPerSample; }
  int FormatTag() const { return format.FormatTag; }

 protected:
  void reset() {
    tags = {};
    format = {};
  }
};

}  // namespace vantiro::nctaudiofile
