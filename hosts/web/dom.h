// What the browser host asks of the page: the calls hosts/web/dom.js hands to the module
// (larkspur.mjs), which owns the elements. A form and a site are named by the numbers the host
// gave them; lengths are CSS pixels unless they say device pixels; texts are UTF-8.
#pragma once

#include <cstdint>

extern "C" {

// ---- Elements ---------------------------------------------------------------------------------
// A form's element, `width` x `height` CSS pixels over `backColor` (0xRRGGBB).
void larkspur_dom_form(int form, int width, int height, int backColor);
// A site's canvas on its form, at (left, top), `width` x `height`; `z` is its place in the
// z-order (0 at the bottom).
void larkspur_dom_site(int form, int site, const char* name, int left, int top, int width,
                       int height, int z);
// The sites in tab order: the canvases take this order in the document, which the browser's
// own Tab follows.
void larkspur_dom_tab_order(int form, const int32_t* sites, int count);
// Shown or hidden; taking the pointer and the keyboard (enabled and shown) or not.
void larkspur_dom_state(int site, int visible, int enabled, int tabStop);
void larkspur_dom_remove_form(int form);

// ---- Pixels -----------------------------------------------------------------------------------
// The canvas becomes `width` x `height` device pixels (cleared when that is a new size) and
// takes the `w` x `h` rectangle at (x, y) of the RGBA pixels at `rgba`, a whole surface's packed
// rows (the same buffer while the size stays).
void larkspur_dom_paint(int site, int width, int height, const uint8_t* rgba, int x, int y, int w,
                        int h);
// The window's shape as a CSS clip path ("" for the whole canvas).
void larkspur_dom_shape(int site, const char* clipPath);
// A CSS cursor name, "" for the form's own; or, with `argb`, a picture of `width` x `height`
// 0xAARRGGBB pixels with its hot spot.
void larkspur_dom_cursor(int site, const char* name, const uint32_t* argb, int width, int height,
                         int hotX, int hotY);

// ---- Accessibility ----------------------------------------------------------------------------
// The accessible name, the shortcut ("Alt+O", "" for none), the pressed state of a toggle
// button (-1: not a toggle button, 0, 1) and whether it is disabled.
void larkspur_dom_accessible(int site, const char* name, const char* shortcut, int pressed,
                             int disabled);

// ---- Focus and the pointer ----------------------------------------------------------------------
// Gives the site the keyboard focus, or takes it away; the page's focus events follow at once.
void larkspur_dom_focus(int site, int focused);
// Lets go of the pointer the site holds.
void larkspur_dom_release_pointer(int site);
// Where the pointer was last seen, in CSS pixels of the viewport; false while it is outside.
int larkspur_dom_pointer(double* x, double* y);
// What is at viewport point (x, y): a site (its number, above 0), something else of the page
// (0), or nothing, outside the viewport (-1).
int larkspur_dom_element_at(double x, double y);

// ---- The program's side ---------------------------------------------------------------------------
// An event raised by a site's button, named as the event interface names it, with `line` the
// event as one JSON line (as `larkspur play` prints it). The by-reference arguments a listener
// changed are written back: KeyCode, KeyAscii and Button to `code`, Shift, X and Y.
void larkspur_dom_event(int site, const char* event, const char* line, int16_t* code,
                        int16_t* shift, float* x, float* y);
// A report of a site: "PropertyChanged" with the property's key, or "HostFailure" with the
// notification and the failure's text.
void larkspur_dom_report(int site, const char* what, const char* detail);
}
