/*
 * Declares the functions the C++ side calls in the page, for drawing, text, input, sound, storage
 * and sharing; C linkage keeps their names unmangled so that the JavaScript library's names match.
 */
#pragma once
// The browser side of the web backend: functions of engine/web/library.js, linked in with
// --js-library.
#include <cstdint>

extern "C" {
void plk_init();
void plk_set_urgent(void (*frame)());
int plk_canvas_size();
int plk_take_redraw();
int plk_pending_pictures();
int plk_take_events(float* out, int max);
// A length of -1 means a path; otherwise it is the number of bytes at the pointer.
void plk_image_load(int id, const char* pathOrBytes, int length);
void plk_image_drop(int id);
int plk_text_make(int id, const char* text, int px, int bold, int spacing, int align, int wrap,
                  int rgb);
void plk_text_drop(int id);
// areaCount counts rectangles of four floats, not floats; WebDrawer passes none for the whole
// canvas.
void plk_draw(const void* commands, int count, const float* areas, int areaCount);
int plk_capture(const char* path);
void plk_audio_play(const char* path, float volume);
void plk_audio_stop_all();
void plk_audio_preload(const char* path);
char* plk_store_read(const char* key);
int plk_store_write(const char* key, const char* value);
void plk_store_remove(const char* key);
void plk_vibrate(int ms);
void plk_open_url(const char* url);
void plk_share(const char* text, const char* picture);
void plk_language(char* out, int max);
void plk_milestone(int which);
void plk_state_line(const char* line, int final);
}
