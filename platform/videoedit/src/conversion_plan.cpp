#include "vantiro/videoedit/conversion_plan.h"

#include <QMap>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace vantiro::videoedit {

namespace {

QString num(double value) { return QString::number(value, 'f', 6); }
QString num(int value) { return QString::number(value); }

QString rateText(const FrameRate& rate) { return num(rate.num) + '/' + num(rate.den); }

// MPEG-2 video knows only these rates; any other is taken to the nearest.
FrameRate nearestMpeg2Rate(const FrameRate& rate) {
  static const FrameRate allowed[] = {{24000, 1001}, {24, 1}, {25, 1}, {30000, 1001},
                                      {30, 1},       {50, 1}, {60000, 1001}, {60, 1}};
  const FrameRate* best = &allowed[0];
  for (const auto& candidate : allowed) {
    if (std::abs(candidate.value() - rate.value()) < std::abs(best->value() - rate.value())) best = &candidate;
  }
  return *best;
}

// A clip that starts inside its file is read from this long before its start.
// A seek can land inside a sound frame (MPEG program and transport streams
// cut their sound into packs without regard to its frames), and the damaged
// frames that follow the landing then fall in the lead-in, which is dropped.
constexpr double kLeadIn = 1.0;

double seekPoint(const TimelineClip& clip) { return clip.start > kLeadIn ? clip.start - kLeadIn : 0.0; }

// Where the clip starts in the timestamps of its input. Every stream of an
// input counts from the same point (the seek point, or the file's start), so
// shifting them all by this keeps sound and picture where the file has them.
double leadIn(const TimelineClip& clip) { return clip.start - seekPoint(clip); }

// Inputs of the command: one per distinct (file, start, span), so a clip's
// picture and sound are read from one input.
class InputList {
 public:
  int pictureOf(const TimelineClip& clip) {
    const int index = indexOf(clip);
    m_inputs[index].frameRate = std::max(0.0, clip.media.frameRate);  // 0 when unknown: not counted
    return index;
  }
  int soundOf(const TimelineClip& clip) {
    const int index = indexOf(clip);
    m_inputs[index].sampleRate = std::max(0, clip.media.sampleRate);
    return index;
  }
  const QStringList& arguments() const { return m_arguments; }

  // What each input should give: the clip and its lead-in, as far as the
  // streams read from it reach.
  QVector<PlannedInput> planned() const {
    QVector<PlannedInput> inputs = m_inputs;
    for (int i = 0; i < inputs.size(); ++i) {
      const MediaInfo& media = m_media[i];
      double length = std::max(inputs[i].frameRate > 0.0 ? media.videoSeconds : 0.0,
                               inputs[i].sampleRate > 0 ? media.audioSeconds : 0.0);
      if (length <= 0.0) length = media.durationSeconds;
      inputs[i].expectedSeconds = std::clamp(length - inputs[i].seekSeconds, 0.0, inputs[i].expectedSeconds);
    }
    return inputs;
  }

 private:
  int indexOf(const TimelineClip& clip) {
    const auto key = std::make_tuple(clip.path, clip.start, clip.span());
    const auto found = m_index.constFind(key);
    if (found != m_index.constEnd()) return *found;
    const int index = static_cast<int>(m_index.size());
    m_index.insert(key, index);
    const double seek = seekPoint(clip);
    const double reading = leadIn(clip) + clip.span();
    if (seek > 0.0) m_arguments << "-ss" << num(seek);
    m_arguments << "-t" << num(reading) << "-i" << fileUrl(clip.path);
    PlannedInput input;
    input.path = clip.path;
    input.seekSeconds = seek;
    input.expectedSeconds = reading;
    input.streamed = clip.media.streamed;
    m_inputs << input;
    m_media << clip.media;
    return index;
  }

  QMap<std::tuple<QString, double, double>, int> m_index;
  QStringList m_arguments;
  QVector<PlannedInput> m_inputs;
  QVector<MediaInfo> m_media;
};

// Drops the lead-in: the clip's start becomes time 0, and every stream keeps
// its distance from it.
QString dropLeadIn(const TimelineClip& clip, bool sound) {
  const double lead = leadIn(clip);
  if (lead <= 0.0) return {};
  const QString a = sound ? QStringLiteral("a") : QString();
  return a + "setpts=PTS-" + num(lead) + "/TB," + a + "trim=start=0,";
}

// Nearest even side, kept within the frame (letter box) or covering it (fill).
int evenSide(double side) { return static_cast<int>(std::lround(side / 2.0)) * 2; }
int evenAtMost(double side, int ceiling) { return std::clamp(evenSide(side), 2, std::max(2, ceiling)); }
int evenAtLeast(double side, int floor) { return std::max(evenSide(side), floor); }

// How the output frame is shown: its display aspect (width over height) and
// the filter that marks its pixels so.
struct OutputShape {
  double displayAspect = 4.0 / 3.0;
  QString marker;
};

// Fits the picture into the output frame by the stretch mode. Letter box and
// fill keep the picture's shape as it is shown: the source's displayed aspect
// (pixel shape times width over height) against the output's.
QString fitFilter(const TimelineClip& clip, int width, int height, double outputAspect) {
  const QString size = num(width) + ':' + num(height);
  const double frameAspect = static_cast<double>(width) / height;
  const double pixelAspect = outputAspect / frameAspect;  // of the output's pixels
  double pictureAspect = clip.media.displayAspect();
  if (!(pictureAspect > 0.0)) pictureAspect = outputAspect;
  const bool wider = pictureAspect >= outputAspect;
  switch (clip.stretchMode) {
    case 1: {  // no resize: the picture keeps its pixels, cut or bordered to the frame
      const int cropWidth = std::min(clip.media.width, width) & ~1;
      const int cropHeight = std::min(clip.media.height, height) & ~1;
      return "crop=" + num(std::max(cropWidth, 2)) + ':' + num(std::max(cropHeight, 2)) + ",pad=" + size + ":-1:-1";
    }
    case 2: {  // keep the aspect ratio, letter box
      const int w = wider ? width : evenAtMost(height * pictureAspect / pixelAspect, width);
      const int h = wider ? evenAtMost(width * pixelAspect / pictureAspect, height) : height;
      return "scale=" + num(w) + ':' + num(h) + ",pad=" + size + ":-1:-1";
    }
    case 3: {  // keep the aspect ratio, fill the frame and cut the overhang
      const int w = wider ? evenAtLeast(height * pictureAspect / pixelAspect, width) : width;
      const int h = wider ? height : evenAtLeast(width * pixelAspect / pictureAspect, height);
      return "scale=" + num(w) + ':' + num(h) + ",crop=" + size;
    }
    default:  // resize to fit the frame
      return "scale=" + size;
  }
}

QString channelLayout(int channels) { return channels == 1 ? "mono" : "stereo"; }

// A DVD frame is shown 4:3 or 16:9 whatever its pixel count.
bool shownAsDvd(const VideoOutputSettings& settings) {
  const bool mpeg2 = settings.kind == OutputKind::Mpeg2 || settings.kind == OutputKind::DvdPal;
  const bool dvdWidth = settings.width == 720 || settings.width == 704 || settings.width == 352;
  const bool dvdHeight = settings.height == 480 || settings.height == 576 || settings.height == 240 ||
                         settings.height == 288;
  return mpeg2 && dvdWidth && dvdHeight;
}

// The first picture on the timeline, when the output keeps its pixel count
// (the size "Same as Input"): the output is then shown at its aspect too, so
// an anamorphic source is not squeezed. Otherwise nothing.
const MediaInfo* keptPicture(const Timeline& timeline, const VideoOutputSettings& settings) {
  for (const auto& clip : timeline.video) {
    if (!clip.media.hasVideo) continue;
    const bool same = clip.media.width == settings.width && clip.media.height == settings.height;
    return same && clip.media.displayAspect() > 0.0 ? &clip.media : nullptr;
  }
  return nullptr;
}

// Decides how the output is shown. A DVD frame is 4:3, or 16:9 for a kept
// picture nearer that shape. Other frames have square pixels, except that a
// kept picture's pixel shape is carried where the format can hold it. An
// animated GIF cannot, nor can MPEG-2 (it knows four shapes of frame only),
// so their frame is widened or narrowed to square pixels at the picture's
// aspect instead (its width changes in `settings`).
OutputShape decideShape(const Timeline& timeline, VideoOutputSettings& settings) {
  const MediaInfo* kept = keptPicture(timeline, settings);
  if (shownAsDvd(settings)) {
    const double shown = kept ? kept->displayAspect() : 4.0 / 3.0;
    if (std::abs(shown - 16.0 / 9.0) < std::abs(shown - 4.0 / 3.0)) return {16.0 / 9.0, QStringLiteral("setdar=16/9")};
    return {4.0 / 3.0, QStringLiteral("setdar=4/3")};
  }
  const bool anamorphic = kept && std::abs(kept->sampleAspect - 1.0) > 0.001;
  const bool carriesPixelShape = settings.kind != OutputKind::AnimatedGif && settings.kind != OutputKind::Mpeg2 &&
                                 settings.kind != OutputKind::DvdPal;
  if (anamorphic && carriesPixelShape) {
    // The filter reduces the ratio to a fraction of terms up to 1000.
    return {kept->displayAspect(), "setsar=r=" + num(kept->sampleAspect) + ":max=1000"};
  }
  if (anamorphic) settings.width = std::max(2, evenSide(settings.height * kept->displayAspect()));
  return {static_cast<double>(settings.width) / settings.height, QStringLiteral("setsar=1")};
}

// Appends one filter chain per clip and joins them; returns the label of the track.
QString videoTrack(const Timeline& timeline, const VideoOutputSettings& settings, const OutputShape& shape,
                   InputList& inputs, QStringList& graph) {
  const bool gif = settings.kind == OutputKind::AnimatedGif;
  const QString pixelFormat = gif ? QString() : QStringLiteral("format=yuv420p,");
  const QString& aspect = shape.marker;
  QStringList labels;
  for (const auto& clip : timeline.video) {
    const QString label = "[v" + num(static_cast<int>(labels.size())) + ']';
    const QString span = num(clip.span());
    if (clip.media.hasVideo) {
      // fps from time 0 repeats the first picture until it starts, when the
      // file's sound starts before its picture.
      graph << '[' + num(inputs.pictureOf(clip)) + ":v:0]" + dropLeadIn(clip, false) +
                   fitFilter(clip, settings.width, settings.height, shape.displayAspect) +
                   ",fps=" + rateText(settings.rate) + ":start_time=0," + pixelFormat +
                   aspect + ",tpad=stop_mode=clone:stop_duration=" + span + ",trim=duration=" + span +
                   ",setpts=PTS-STARTPTS" + label;
    } else {
      graph << "color=c=black:s=" + num(settings.width) + 'x' + num(settings.height) + ":r=" + rateText(settings.rate) +
                   ":d=" + span + ',' + pixelFormat + aspect + label;
    }
    labels << label;
  }
  if (labels.size() == 1) return labels.first();
  graph << labels.join(QString()) + "concat=n=" + num(static_cast<int>(labels.size())) + ":v=1:a=0[vt]";
  return "[vt]";
}

// The sound track, or "" when the timeline has no sound clip.
QString audioTrack(const Timeline& timeline, int sampleRate, int channels, InputList& inputs, QStringList& graph) {
  const QString layout = channelLayout(channels);
  QStringList labels;
  for (const auto& clip : timeline.audio) {
    const QString label = "[a" + num(static_cast<int>(labels.size())) + ']';
    const QString span = num(clip.span());
    if (clip.media.hasAudio) {
      // Resampling by the time stamps from time 0 puts silence before sound
      // that starts after the picture, and over any gap in the sound.
      graph << '[' + num(inputs.soundOf(clip)) + ":a:0]" + dropLeadIn(clip, true) + "aresample=" + num(sampleRate) +
                   ":async=1:first_pts=0,aformat=sample_rates=" + num(sampleRate) + ":channel_layouts=" + layout +
                   ",apad,atrim=duration=" + span + ",asetpts=PTS-STARTPTS" + label;
    } else {
      graph << "anullsrc=r=" + num(sampleRate) + ":cl=" + layout + ",atrim=duration=" + span + label;
    }
    labels << label;
  }
  if (labels.isEmpty()) return {};
  if (labels.size() == 1) return labels.first();
  graph << labels.join(QString()) + "concat=n=" + num(static_cast<int>(labels.size())) + ":v=0:a=1[at]";
  return "[at]";
}

QStringList commandHead() {
  // The log is read as it comes to judge the inputs (see ffmpeg_log.h): every
  // message on its own line with its level, and the closing counts of what
  // each input gave, which come at the verbose level.
  return {"-hide_banner", "-nostdin", "-nostats", "-loglevel", "repeat+level+verbose", "-progress", "pipe:1", "-y"};
}

QStringList videoEncoding(const VideoOutputSettings& settings, int sampleRate) {
  const QString audioRate = num(sampleRate);
  const QString audioBits = num(settings.audioBitRate);
  switch (settings.kind) {
    case OutputKind::DvdPal:
      return {"-target", "pal-dvd", "-b:v", num(kDvdPalVideoBitRate), "-b:a", num(kDvdPalAudioBitRate)};
    case OutputKind::Mpeg2: {
      const int gop = settings.rate == FrameRate{25, 1} || settings.rate == FrameRate{50, 1} ? 15 : 18;
      return {"-c:v", "mpeg2video", "-b:v", num(settings.videoBitRate), "-maxrate", "9000000", "-bufsize", "1835008",
              "-g", num(gop), "-c:a", "ac3", "-b:a", audioBits, "-ar", audioRate,
              "-f", "dvd", "-muxrate", "10080000", "-packetsize", "2048"};
    }
    case OutputKind::Avi:
      return {"-c:v", "mpeg4", "-vtag", "XVID", "-q:v", "3", "-c:a", "libmp3lame", "-b:a", audioBits, "-ar", audioRate,
              "-f", "avi"};
    case OutputKind::Wmv:
      return {"-c:v", "wmv2", "-b:v", "800000", "-c:a", "wmav2", "-b:a", audioBits, "-ar", audioRate, "-f", "asf"};
    case OutputKind::QuickTime:
      return {"-c:v", "libx264", "-preset", "fast", "-crf", "23", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", audioBits,
              "-ar", audioRate, "-movflags", "+faststart", "-f", settings.mp4 ? "mp4" : "mov"};
    case OutputKind::AnimatedGif:
      return {"-loop", "0", "-f", "gif"};
    case OutputKind::Preview:
      break;
  }
  return {};
}

}  // namespace

FrameRate frameRateFromDouble(double rate) {
  if (!(rate > 0.0) || !std::isfinite(rate)) return {25, 1};
  for (int base : {24, 30, 60, 120}) {
    const double ntsc = base * 1000.0 / 1001.0;
    if (std::abs(rate - ntsc) < 0.006) return {base * 1000, 1001};
  }
  const double whole = std::round(rate);
  if (std::abs(rate - whole) < 0.001) return {static_cast<int>(whole), 1};
  return {static_cast<int>(std::lround(rate * 1000.0)), 1000};
}

ConversionPlan planVideoConversion(const Timeline& timeline, const VideoOutputSettings& requested,
                                   const QString& outputFile) {
  VideoOutputSettings settings = requested;
  int sampleRate = settings.audioSampleRate;
  if (settings.kind == OutputKind::Mpeg2 || settings.kind == OutputKind::DvdPal) {
    settings.rate = nearestMpeg2Rate(settings.rate);
    sampleRate = 48000;  // the only rate a DVD-Video player must play
  }

  const OutputShape shape = decideShape(timeline, settings);
  InputList inputs;
  QStringList graph;
  const QString video = videoTrack(timeline, settings, shape, inputs, graph);
  const double total = timeline.videoLength();
  QStringList maps{"-map", "[vo]"};

  if (settings.kind == OutputKind::AnimatedGif) {
    graph << video + "split[ga][gb]";
    graph << "[ga]palettegen=max_colors=" + num(std::clamp(settings.gifColours, 2, 256)) + "[gp]";
    graph << "[gb][gp]paletteuse[vo]";
  } else {
    graph << video + "null[vo]";
    const QString layout = channelLayout(2);
    const QString sound = audioTrack(timeline, sampleRate, 2, inputs, graph);
    if (sound.isEmpty()) {
      graph << "anullsrc=r=" + num(sampleRate) + ":cl=" + layout + ",atrim=duration=" + num(total) + "[ao]";
    } else {
      graph << sound + "apad,atrim=duration=" + num(total) + "[ao]";
    }
    maps << "-map" << "[ao]";
  }

  ConversionPlan plan;
  plan.totalSeconds = total;
  plan.arguments = commandHead() + inputs.arguments() + QStringList{"-filter_complex", graph.join(';')} + maps +
                   videoEncoding(settings, sampleRate) + QStringList{fileUrl(outputFile)};
  plan.inputs = inputs.planned();
  return plan;
}

ConversionPlan planAudioSave(const Timeline& timeline, const AudioOutputSettings& settings, const QString& outputFile) {
  InputList inputs;
  QStringList graph;
  const QString sound = audioTrack(timeline, settings.sampleRate, settings.channels, inputs, graph);
  graph << sound + "anull[ao]";

  QStringList encoding;
  const QString bits = num(settings.bitRateKbps * 1000);
  switch (settings.kind) {
    case AudioFileKind::Mp3:
      encoding = {"-c:a", "libmp3lame", "-b:a", bits, "-f", "mp3"};
      break;
    case AudioFileKind::Wma:
      encoding = {"-c:a", "wmav2", "-b:a", bits, "-f", "asf"};
      break;
    case AudioFileKind::Wav: {
      const char* codec = settings.bytesPerSample == 1 ? "pcm_u8" : settings.bytesPerSample == 3 ? "pcm_s24le" : "pcm_s16le";
      encoding = {"-c:a", codec, "-f", "wav"};
      break;
    }
  }
  ConversionPlan plan;
  plan.totalSeconds = timeline.audioLength();
  plan.inputs = inputs.planned();
  plan.arguments = commandHead() + inputs.arguments() + QStringList{"-filter_complex", graph.join(';'), "-map", "[ao]"} +
                   QStringList{"-ar", num(settings.sampleRate), "-ac", num(settings.channels)} + encoding +
                   QStringList{fileUrl(outputFile)};
  return plan;
}

}  // namespace vantiro::videoedit
