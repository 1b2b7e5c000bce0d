/*
 * Encodes float samples to an Ogg Vorbis file in one call. The data passes through two layers:
 * libvorbis turns chunks of samples into packets, and libogg gathers the packets into pages, which
 * are written as they fill. Three header packets come before the audio, and a zero-length chunk
 * ends the stream.
 */
#include "tools/sound/OggWriter.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <memory>

namespace sound {

bool WriteOgg(const std::filesystem::path& path, const std::vector<float>& interleaved, int channels, int rate,
              float quality, std::string* error) {
  // The deleter closes the file on each later return, including the early one when the encoder
  // refuses its settings.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.string().c_str(), "wb"), std::fclose);
  if (!file) {
    if (error) *error = "cannot write " + path.string();
    return false;
  }
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
    vorbis_info_clear(&vi);
    if (error) *error = "the encoder refused the settings for " + path.string();
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", path.stem().string().c_str());
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x51ac);
  ogg_packet header, comments, codebooks;
  // Vorbis needs these three headers first and in this order. The flush after them ends the page
  // early, so that audio starts on a fresh one.
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page og;
  auto writePage = [&] {
    std::fwrite(og.header, 1, static_cast<std::size_t>(og.header_len), file.get());
    std::fwrite(og.body, 1, static_cast<std::size_t>(og.body_len), file.get());
  };
  while (ogg_stream_flush(&os, &og) != 0) writePage();

  const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
  constexpr std::size_t kChunk = 1024;
  bool eos = false;
  // Runs one pass beyond the data to send the end marker: 2500 frames give chunks of 1024, 1024,
  // 452 and 0, and empty input sends just the 0.
  for (std::size_t at = 0;; at += kChunk) {
    const std::size_t n = at < frames ? std::min(kChunk, frames - at) : 0;
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
          buffer[c][i] = interleaved[(at + i) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
    }
    vorbis_analysis_wrote(&vd, static_cast<int>(n));  // 0 marks the end
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (!eos && ogg_stream_pageout(&os, &og) != 0) {
          writePage();
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
    if (n == 0) break;
  }
  while (ogg_stream_flush(&os, &og) != 0) writePage();
  // The block is cleared before the dsp state it refers to, and that before the info it was set up
  // from.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  if (std::ferror(file.get())) {
    if (error) *error = "write error on " + path.string();
    return false;
  }
  return true;
}

}  // namespace sound
