// Screenshots: the framebuffer copied on the main thread and written as a PNG file by a detached writer.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

// One frame's pixels: framebuffer_width × framebuffer_height × 4 bytes whatever the format,
// rows tightly packed, first row = bottom row of the picture.
using screenshot_pixels = std::unique_ptr<std::uint8_t[]>;

// Reads the framebuffer bound for reading (GL context current, main thread) and hands the pixels
// to a new detached writer thread; returns at once. A writer that cannot start is logged, not thrown.
void capture_screenshot();

// The writer's work: encodes the pixels (RGB, or RGBA with "gfx.usegles") into
// "screenshotsdir" + "/" + local time + "_" + counter + ".png" and logs "saved …" or "failed to save …".
// Runs on the writer thread; callable directly.
void write_screenshot(screenshot_pixels pixels, int width, int height);

// Waits until no writer is running or the limit has passed; true when none is left running.
// Shut-down calls it so that a screenshot taken just before quitting is not lost.
bool wait_for_screenshot_writers(std::chrono::milliseconds limit = std::chrono::seconds(5));
