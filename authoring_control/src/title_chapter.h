#pragma once

// One chapter record of the control: a title number (1 to 99) and the
// chapter's start time in seconds.
struct CTitleChapter {
  short titleNumber = 0;
  float startTime = 0.0f;
};
