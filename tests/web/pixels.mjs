// Pixel checks on decoded screenshots ({ width, height, data } with RGBA data).

// How many pixels in RECT ({ x, y, w, h }) differ between A and B by more than THRESHOLD in
// some colour channel.
export function changedPixels(a, b, rect, threshold = 24) {
  if (a.width !== b.width || a.height !== b.height) throw new Error('pixels: screenshots differ in size');
  const { x0, y0, x1, y1 } = clip(a, rect);
  let count = 0;
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) {
      const i = (y * a.width + x) * 4;
      if (Math.abs(a.data[i] - b.data[i]) > threshold || Math.abs(a.data[i + 1] - b.data[i + 1]) > threshold ||
          Math.abs(a.data[i + 2] - b.data[i + 2]) > threshold) {
        count++;
      }
    }
  }
  return count;
}

// The square of side SIDE centred on [x, y].
export function around([x, y], side) {
  return { x: Math.round(x - side / 2), y: Math.round(y - side / 2), w: side, h: side };
}

function clip(image, { x, y, w, h }) {
  return {
    x0: Math.max(0, x), y0: Math.max(0, y),
    x1: Math.min(image.width, x + w), y1: Math.min(image.height, y + h),
  };
}
