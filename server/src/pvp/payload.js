'use strict';

// Deeper than any game record; the encoders on the way out (Socket.IO's binary scan, the
// Redis adapter's msgpack) recurse, so deeper input must never reach them.
const MAX_DEPTH = 32;

const hasOwn = Object.prototype.hasOwnProperty;

// The common case, a small payload such as a turn: what is left of `budget` after the most
// bytes `v` could take as JSON, or -1 when it may not fit, is too deep or is not plain JSON (the
// full check below then says why). The recursion stops at maxDepth, so deep input cannot
// exhaust the stack, and nothing is allocated on the way.
function budgetLeft(v, depth, maxDepth, budget) {
  if (typeof v === 'string') return budget - v.length * 6 - 2;
  if (v === null || typeof v !== 'object') return budget - 24;
  if (depth > maxDepth || ArrayBuffer.isView(v) || v instanceof ArrayBuffer) return -1;
  budget -= 2;
  if (Array.isArray(v)) {
    budget -= v.length;
    for (let i = 0; i < v.length && budget >= 0; i++) budget = budgetLeft(v[i], depth + 1, maxDepth, budget);
    return budget;
  }
  for (const k in v) {
    if (!hasOwn.call(v, k)) continue;
    budget = budgetLeft(v[k], depth + 1, maxDepth, budget - k.length * 6 - 4);
    if (budget < 0) return -1;
  }
  return budget;
}

// Checks a decoded event payload: its nesting depth and its size as JSON text in UTF-8
// bytes. Returns the reason it is refused, or '' when it may pass.
function checkPayload(value, maxBytes, maxDepth = MAX_DEPTH) {
  if (budgetLeft(value, 1, maxDepth, maxBytes) >= 0) return '';
  return measurePayload(value, maxBytes, maxDepth);
}

// The full check, without recursion, for what the fast path refused.
function measurePayload(value, maxBytes, maxDepth) {
  // Bounds of the JSON size: a UTF-16 unit takes 1 to 6 bytes (a control character's \u00XX).
  let low = 0;
  let high = 0;
  const stack = [value, 1];
  while (stack.length) {
    const depth = stack.pop();
    const v = stack.pop();
    if (typeof v === 'string') {
      low += v.length + 2;
      high += v.length * 6 + 2;
    } else if (v === null || typeof v !== 'object') {
      // Numbers, booleans and null (decoded JSON holds nothing else).
      low += 1;
      high += 24;
    } else {
      if (depth > maxDepth) return `nested deeper than ${maxDepth} levels; the limit is ${maxDepth}`;
      if (ArrayBuffer.isView(v) || v instanceof ArrayBuffer) return 'binary data, which is not accepted';
      low += 2;
      high += 2;
      if (Array.isArray(v)) {
        for (let i = 0; i < v.length; i++) stack.push(v[i], depth + 1);
        low += Math.max(0, v.length - 1);
        high += v.length;
      } else {
        const keys = Object.keys(v);
        for (const k of keys) {
          stack.push(v[k], depth + 1);
          low += k.length + 3;
          high += k.length * 6 + 4;
        }
        low += Math.max(0, keys.length - 1);
      }
    }
    if (low > maxBytes) return `over ${maxBytes} bytes; the limit is ${maxBytes}`;
  }
  if (high <= maxBytes) return '';
  // Only payloads near the limit are measured exactly; the depth is known to be safe now.
  const bytes = Buffer.byteLength(JSON.stringify(value) || '');
  return bytes > maxBytes ? `${bytes} bytes; the limit is ${maxBytes}` : '';
}

module.exports = { checkPayload, MAX_DEPTH };
