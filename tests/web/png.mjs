// Reads the PNG files our programs write (8-bit RGB or RGBA, not interlaced) into RGBA pixels,
// so that tests can compare what two builds drew.
import { inflateSync } from 'node:zlib';

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

export function readPng(bytes) {
  if (!bytes.subarray(0, 8).equals(SIGNATURE)) throw new Error('not a PNG file');
  let width = 0, height = 0, colourType = -1;
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const depth = body[8], interlace = body[12];
      colourType = body[9];
      if (depth !== 8 || (colourType !== 2 && colourType !== 6) || interlace !== 0)
        throw new Error(`unsupported PNG: depth ${depth}, colour type ${colourType}, interlace ${interlace}`);
    } else if (type === 'IDAT') {
      data.push(body);
    } else if (type === 'IEND') {
      break;
    }
    at += 12 + length;
  }
  const channels = colourType === 6 ? 4 : 3;
  const stride = width * channels;
  const raw = inflateSync(Buffer.concat(data));
  const rows = Buffer.alloc(stride * height);
  // Undo each row's filter (none, sub, up, average, Paeth) against the row above.
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? out[i - channels] : 0, b = up[i], c = i >= channels ? up[i - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      } else if (filter !== 0) throw new Error(`bad PNG row filter ${filter}`);
      out[i] = (line[i] + predicted) & 0xff;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let p = 0; p < width * height; ++p) {
    for (let k = 0; k < 3; ++k) rgba[p * 4 + k] = rows[p * channels + k];
    rgba[p * 4 + 3] = channels === 4 ? rows[p * channels + 3] : 255;
  }
  return { width, height, rgba };
}

const hex = (rgba, p) =>
  '#' + [0, 1, 2, 3].map((k) => rgba[p * 4 + k].toString(16).padStart(2, '0')).join('');

// null when the two pictures are equal; else what differs first: the size, or the first pixel in
// reading order with both colours (#rrggbbaa).
export function firstDifference(expected, actual) {
  if (expected.width !== actual.width || expected.height !== actual.height)
    return { size: true, text: `size ${actual.width} x ${actual.height}, expected ${expected.width} x ${expected.height}` };
  const n = expected.width * expected.height;
  for (let p = 0; p < n; ++p) {
    for (let k = 0; k < 4; ++k) {
      if (expected.rgba[p * 4 + k] !== actual.rgba[p * 4 + k]) {
        const x = p % expected.width, y = Math.floor(p / expected.width);
        return { x, y, text: `pixel (${x}, ${y}) is ${hex(actual.rgba, p)}, expected ${hex(expected.rgba, p)}` };
      }
    }
  }
  return null;
}
