#!/usr/bin/env bash
# Makes a short DVD program stream with ffmpeg for the engine's tests:
#   make_dvd_stream.sh OUTPUT ntsc|pal WIDTHxHEIGHT 4:3|16:9 ac3|mp2|lpcm|none CHANNELS SECONDS
set -euo pipefail
out=$1 standard=$2 size=$3 aspect=$4 audio=$5 channels=$6 seconds=$7

case $standard in
  ntsc) rate=30000/1001 gop=15 ;;
  pal) rate=25 gop=12 ;;
  *) echo "unknown standard $standard" >&2; exit 2 ;;
esac

inputs=(-f lavfi -i "testsrc=size=$size:rate=$rate:duration=$seconds")
case $audio in
  ac3) audio_args=(-c:a ac3 -b:a 192k -ac "$channels") ;;
  mp2) audio_args=(-c:a mp2 -b:a 192k -ac "$channels") ;;
  lpcm) audio_args=(-c:a pcm_s16be -ac "$channels") ;;
  none) audio_args=(-an) ;;
  *) echo "unknown audio $audio" >&2; exit 2 ;;
esac
if [ "$audio" != none ]; then
  inputs+=(-f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds")
fi

ffmpeg -nostdin -v error -y "${inputs[@]}" \
  -c:v mpeg2video -b:v 2500k -maxrate 8000k -bufsize 1835k -g "$gop" -aspect "$aspect" \
  "${audio_args[@]}" -f dvd "file:$out"
