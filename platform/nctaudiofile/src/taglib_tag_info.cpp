// Tags through TagLib, format values through the decoder.
#include "audio_reader.h"
#include "libav_audio_file.h"
#include "vantiro/nctaudiofile/audio_file.h"
#include "vantiro/nctaudiofile/audio_tag_info.h"

#include <QFile>

#include <taglib/asffile.h>
#include <taglib/asftag.h>
#include <taglib/fileref.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tpropertymap.h>
#include <taglib/urllinkframe.h>

namespace vantiro::nctaudiofile {

namespace {

// ID3v2 frames and ASF attributes of the tags the plain tag interface lacks.
constexpr const char* kId3Copyright = "TCOP";
constexpr const char* kId3Composer = "TCOM";
constexpr const char* kId3EncodedBy = "TENC";
constexpr const char* kId3OriginalArtist = "TOPE";
constexpr const char* kAsfComposer = "WM/Composer";
constexpr const char* kAsfEncodedBy = "WM/EncodedBy";
constexpr const char* kAsfOriginalArtist = "WM/OriginalArtist";
constexpr const char* kAsfUrl = "WM/AuthorURL";

// Text crosses between Qt and TagLib as UTF-8 in both directions, here and in qt(), so characters
// outside Latin-1 survive the trip.
TagLib::String tl(const QString& text) { return TagLib::String(text.toStdString(), TagLib::String::UTF8); }
QString qt(const TagLib::String& text) { return QString::fromStdString(text.to8Bit(true)); }

// 255 stands for no ID3v1 genre. TagLib's genreIndex also returns it for names outside its list,
// so "Rock" gives 17 while an unlisted name keeps its text only in GenreName.
std::int16_t genreIndexOf(const QString& name) {
  if (name.isEmpty()) return 255;
  return static_cast<std::int16_t>(TagLib::ID3v1::genreIndex(tl(name)));
}

// The genre text to store: the name, else the ID3v1 genre of the number.
QString genreText(const TagValues& tags) {
  if (!tags.GenreName.isEmpty()) return tags.GenreName;
  // The number counts only when the name is empty: Genre 17 without a name stores "Rock". 255 and
  // negative numbers store no genre.
  if (tags.Genre >= 0 && tags.Genre < 255) return qt(TagLib::ID3v1::genre(tags.Genre));
  return {};
}

// Only the first frame of the id is read. An id the tag lacks gives an empty list and so an empty
// string.
QString id3Text(const TagLib::ID3v2::Tag& tag, const char* id) {
  const TagLib::ID3v2::FrameList& frames = tag.frameListMap()[id];
  return frames.isEmpty() ? QString() : qt(frames.front()->toString());
}

// Old frames go first, so a write replaces the value instead of adding a second frame, and empty
// text simply removes the field.
void setId3Text(TagLib::ID3v2::Tag& tag, const char* id, const QString& text) {
  tag.removeFrames(id);
  if (text.isEmpty()) return;
  auto* frame = new TagLib::ID3v2::TextIdentificationFrame(TagLib::ByteVector(id), TagLib::String::UTF8);
  frame->setText(tl(text));
  // The tag takes ownership of the frame and deletes it later; it must not be freed here.
  tag.addFrame(frame);
}

QString asfText(const TagLib::ASF::Tag& tag, const char* name) {
  if (!tag.contains(name)) return {};
  const TagLib::ASF::AttributeList list = tag.attribute(name);
  return list.isEmpty() ? QString() : qt(list.front().toString());
}

// Setting a single attribute replaces the whole list stored under that name, so values after the
// first, which asfText never returns, are dropped.
void setAsfText(TagLib::ASF::Tag& tag, const char* name, const QString& text) {
  if (text.isEmpty()) {
    tag.removeItem(name);
  } else {
    tag.setAttribute(name, TagLib::ASF::Attribute(tl(text)));
  }
}

void readCommon(const TagLib::Tag& tag, TagValues& out) {
  out.Title = qt(tag.title());
  out.Artist = qt(tag.artist());
  out.Album = qt(tag.album());
  out.Comments = qt(tag.comment());
  out.GenreName = qt(tag.genre());
  // Derived from GenreName, so it has to come after the line that fills it.
  out.Genre = genreIndexOf(out.GenreName);
  out.Year = static_cast<std::int32_t>(tag.year());
  out.Track = static_cast<std::int16_t>(tag.track());
}

void writeCommon(TagLib::Tag& tag, const TagValues& in) {
  tag.setTitle(tl(in.Title));
  tag.setArtist(tl(in.Artist));
  tag.setAlbum(tl(in.Album));
  tag.setComment(tl(in.Comments));
  tag.setGenre(tl(genreText(in)));
  // TagLib takes unsigned numbers and treats 0 as not set. Without the test a year of -1 would
  // turn into 4294967295; the track is guarded in the same way.
  tag.setYear(in.Year > 0 ? static_cast<unsigned>(in.Year) : 0);
  tag.setTrack(in.Track > 0 ? static_cast<unsigned>(in.Track) : 0);
}

QString property(const TagLib::PropertyMap& map, const char* key) {
  const auto found = map.find(key);
  return found == map.end() || found->second.isEmpty() ? QString() : qt(found->second.front());
}

// Changes only the map in memory. The file sees it after setProperties() and save().
void setProperty(TagLib::PropertyMap& map, const char* key, const QString& text) {
  if (text.isEmpty()) {
    map.erase(key);
  } else {
    map.replace(key, TagLib::StringList(tl(text)));
  }
}

class TagLibTagInfo : public AudioTagInfo {
 public:
  // The frame factory is one object for the whole process, so this sets the encoding for ID3v2
  // text frames made elsewhere through it too.
  TagLibTagInfo() { TagLib::ID3v2::FrameFactory::instance()->setDefaultTextEncoding(TagLib::String::UTF8); }

  // Two separate passes: the decoder fills format, then TagLib fills tags. One of them failing is
  // accepted, and only when both fail does the call throw.
  void ReadTags(const QString& path) override {
    // Clears what an earlier file left, since several paths below fill only part of the values.
    reset();
    bool decoded = false;
    try {
      AudioReader reader;
      reader.open(path);
      format = reader.formatValues();
      decoded = true;
    } catch (const AudioFileError&) {
    }
    // The false skips TagLib's own reading of audio properties; the format values come from the
    // decoder.
    TagLib::FileRef ref(QFile::encodeName(path).constData(), false);
    if (ref.isNull() || !ref.tag()) {
      // AVI, VOX and RAW have no tags TagLib reads: format values only.
      if (!decoded) throw AudioFileError(AudioStatus::OpenFailed, (path + ": cannot be read").toStdString());
      return;
    }
    readCommon(*ref.tag(), tags);
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(ref.file())) {
      // The false keeps reading from creating a tag. Without an ID3v2 tag the five extra fields
      // stay as reset() left them.
      if (TagLib::ID3v2::Tag* id3 = mpeg->ID3v2Tag(false)) {
        tags.Copyright = id3Text(*id3, kId3Copyright);
        tags.Composer = id3Text(*id3, kId3Composer);
        tags.EncodedBy = id3Text(*id3, kId3EncodedBy);
        tags.OriginalArtist = id3Text(*id3, kId3OriginalArtist);
        if (auto* url = TagLib::ID3v2::UserUrlLinkFrame::find(id3, TagLib::String())) tags.URL = qt(url->url());
        // The frame with an empty description is preferred. Failing that, or if its address is
        // empty, the first WXXX frame is taken whatever its description.
        if (tags.URL.isEmpty()) {
          const TagLib::ID3v2::FrameList& frames = id3->frameListMap()["WXXX"];
          if (!frames.isEmpty()) tags.URL = qt(static_cast<TagLib::ID3v2::UserUrlLinkFrame*>(frames.front())->url());
        }
      }
    } else if (auto* asf = dynamic_cast<TagLib::ASF::File*>(ref.file())) {
      TagLib::ASF::Tag& t = *asf->tag();
      tags.Copyright = qt(t.copyright());
      tags.Composer = asfText(t, kAsfComposer);
      tags.EncodedBy = asfText(t, kAsfEncodedBy);
      tags.OriginalArtist = asfText(t, kAsfOriginalArtist);
      tags.URL = asfText(t, kAsfUrl);
    } else {
      // Other formats go through TagLib's property map, whose upper-case keys hide how each format
      // names its fields.
      const TagLib::PropertyMap map = ref.file()->properties();
      tags.Copyright = property(map, "COPYRIGHT");
      tags.Composer = property(map, "COMPOSER");
      tags.EncodedBy = property(map, "ENCODEDBY");
      tags.OriginalArtist = property(map, "ORIGINALARTIST");
      tags.URL = property(map, "URL");
    }
  }

  // Takes the same three routes as ReadTags and writes the whole of tags, so a field that is empty
  // in memory is removed from the file. A caller changing one field needs the others loaded first.
  void WriteTags(const QString& path) override {
    const auto failed = [&] { return AudioFileError(AudioStatus::WriteFailed, (path + ": tags not written").toStdString()); };
    const QByteArray name = QFile::encodeName(path);
    TagLib::FileRef ref(name.constData(), false);
    if (ref.isNull()) throw failed();
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(ref.file())) {
      // The true creates the tag when the file has none, so the pointer can be dereferenced.
      TagLib::ID3v2::Tag& id3 = *mpeg->ID3v2Tag(true);
      writeCommon(id3, tags);
      setId3Text(id3, kId3Copyright, tags.Copyright);
      setId3Text(id3, kId3Composer, tags.Composer);
      setId3Text(id3, kId3EncodedBy, tags.EncodedBy);
      setId3Text(id3, kId3OriginalArtist, tags.OriginalArtist);
      // Removes WXXX frames with any description, because ReadTags may have taken the address from
      // one of them; a single frame without description replaces them.
      id3.removeFrames("WXXX");
      if (!tags.URL.isEmpty()) {
        auto* url = new TagLib::ID3v2::UserUrlLinkFrame(TagLib::String::UTF8);
        url->setUrl(tl(tags.URL));
        id3.addFrame(url);
      }
      // Only the ID3v2 tag is saved and the other tag kinds are stripped, so no ID3v1 or APE tag
      // with older values remains. Version 2.4 is the one that defines UTF-8 text frames.
      if (!mpeg->save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v4)) throw failed();
      return;
    }
    if (auto* asf = dynamic_cast<TagLib::ASF::File*>(ref.file())) {
      TagLib::ASF::Tag& t = *asf->tag();
      writeCommon(t, tags);
      t.setCopyright(tl(tags.Copyright));
      setAsfText(t, kAsfComposer, tags.Composer);
      setAsfText(t, kAsfEncodedBy, tags.EncodedBy);
      setAsfText(t, kAsfOriginalArtist, tags.OriginalArtist);
      setAsfText(t, kAsfUrl, tags.URL);
      if (!asf->save()) throw failed();
      return;
    }
    if (!ref.tag()) throw failed();
    writeCommon(*ref.tag(), tags);
    // Fetched after writeCommon, so the map already holds the new title, artist and so on.
    // setProperties() below applies the whole map, and one fetched earlier would bring the old
    // values back.
    TagLib::PropertyMap map = ref.file()->properties();
    setProperty(map, "COPYRIGHT", tags.Copyright);
    setProperty(map, "COMPOSER", tags.Composer);
    setProperty(map, "ENCODEDBY", tags.EncodedBy);
    setProperty(map, "ORIGINALARTIST", tags.OriginalArtist);
    setProperty(map, "URL", tags.URL);
    ref.file()->setProperties(map);
    if (!ref.save()) throw failed();
  }
};

}  // namespace

std::unique_ptr<AudioTagInfo> createTagLibTagInfo() { return std::make_unique<TagLibTagInfo>(); }

}  // namespace vantiro::nctaudiofile
