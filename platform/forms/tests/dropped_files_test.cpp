#include "vantiro/forms/dropped_files.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>

using vantiro::forms::droppedFilePaths;

// Names as a file manager or the browser pane offers them (escaped by
// QUrl::fromLocalFile) come back exactly.
TEST(DroppedFiles, EscapedNamesComeBackAsOnDisk) {
  const QStringList paths = {"/home/u/My Videos/clip one.avi", "/tmp/100% loud.wav", "/tmp/track #2.mp3",
                             "/tmp/été à Zürich.ogg",          "/tmp/日本語.mp4",   "/tmp/folder with blanks",
                             "/tmp/a%20b.mp3",                 "/tmp/semi;colon?.wma"};
  QList<QUrl> urls;
  for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
  QMimeData data;
  data.setUrls(urls);
  EXPECT_EQ(droppedFilePaths(data), paths);
}

// A raw URI list as other programs write it: CR LF lines, comments, an
// unescaped '#', non-local entries.
TEST(DroppedFiles, RawUriListsAreDecoded) {
  QMimeData data;
  data.setData("text/uri-list",
               "# a comment\r\n"
               "file:///tmp/track%20%232.mp3\r\n"
               "file:///tmp/a#b.mp3\r\n"
               "https://example.org/x.mp3\r\n"
               "file:///tmp/%C3%A9t%C3%A9.wav\r\n"
               "file:///tmp/100%25.wav\r\n");
  EXPECT_EQ(droppedFilePaths(data),
            (QStringList{"/tmp/track #2.mp3", "/tmp/a#b.mp3", "/tmp/été.wav", "/tmp/100%.wav"}));
}

TEST(DroppedFiles, DropsWithoutFilesGiveNothing) {
  QMimeData text;
  text.setText("/tmp/not-a-file-list.mp3");
  EXPECT_TRUE(droppedFilePaths(text).isEmpty());
  QMimeData web;
  web.setUrls({QUrl("https://example.org/a.mp3")});
  EXPECT_TRUE(droppedFilePaths(web).isEmpty());
}
