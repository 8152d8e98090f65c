// The page side of hosts/web/dom.h: each call the browser host makes of the page is handed to
// Module.host (the module's DOM host, larkspur.mjs) with its texts and memory read out.
mergeInto(LibraryManager.library, {
  larkspur_dom_form: function (form, width, height, backColor) {
    Module.host.form(form, width, height, backColor);
  },
  larkspur_dom_site: function (form, site, name, left, top, width, height, z) {
    Module.host.site(form, site, UTF8ToString(name), left, top, width, height, z);
  },
  larkspur_dom_tab_order: function (form, sites, count) {
    Module.host.tabOrder(form, Array.from(HEAP32.subarray(sites >> 2, (sites >> 2) + count)));
  },
  larkspur_dom_state: function (site, visible, enabled, tabStop) {
    Module.host.state(site, visible !== 0, enabled !== 0, tabStop !== 0);
  },
  larkspur_dom_remove_form: function (form) {
    Module.host.removeForm(form);
  },
  larkspur_dom_paint: function (site, width, height, rgba, x, y, w, h) {
    Module.host.paint(site, width, height, HEAPU8.buffer, rgba, x, y, w, h);
  },
  larkspur_dom_shape: function (site, clipPath) {
    Module.host.shape(site, UTF8ToString(clipPath));
  },
  larkspur_dom_cursor: function (site, name, argb, width, height, hotX, hotY) {
    const pixels = argb ? HEAPU32.slice(argb >> 2, (argb >> 2) + width * height) : null;
    Module.host.cursor(site, UTF8ToString(name), pixels, width, height, hotX, hotY);
  },
  larkspur_dom_accessible: function (site, name, shortcut, pressed, disabled) {
    Module.host.accessible(site, UTF8ToString(name), UTF8ToString(shortcut), pressed, disabled !== 0);
  },
  larkspur_dom_focus: function (site, focused) {
    Module.host.focus(site, focused !== 0);
  },
  larkspur_dom_release_pointer: function (site) {
    Module.host.releasePointer(site);
  },
  larkspur_dom_pointer: function (x, y) {
    const at = Module.host.pointer();
    if (!at) return 0;
    HEAPF64[x >> 3] = at.x;
    HEAPF64[y >> 3] = at.y;
    return 1;
  },
  larkspur_dom_element_at: function (x, y) {
    return Module.host.elementAt(x, y);
  },
  larkspur_dom_event: function (site, event, line, code, shift, x, y) {
    const values = {
      code: code ? HEAP16[code >> 1] : 0, shift: shift ? HEAP16[shift >> 1] : 0,
      x: x ? HEAPF32[x >> 2] : 0, y: y ? HEAPF32[y >> 2] : 0,
    };
    Module.host.event(site, UTF8ToString(event), UTF8ToString(line), values);
    if (code) HEAP16[code >> 1] = values.code;
    if (shift) HEAP16[shift >> 1] = values.shift;
    if (x) HEAPF32[x >> 2] = values.x;
    if (y) HEAPF32[y >> 2] = values.y;
  },
  larkspur_dom_report: function (site, what, detail) {
    Module.host.report(site, UTF8ToString(what), UTF8ToString(detail));
  },
});
