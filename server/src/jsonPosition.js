'use strict';
// Checks JSON text without building it, finding where it first goes wrong (JSON.parse of
// Node 20 does not always say) and where chosen top-level members are. Iterative, so deep
// nesting is no danger, and several times faster than JSON.parse on a large save.

const SCALAR = /-?(?:0|[1-9]\d*)(?:\.\d+)?(?:[eE][+-]?\d+)?|true|false|null/y;
const HEX4 = /[0-9a-fA-F]{4}/y;
const QUOTE = 34;
const BACKSLASH = 92;

// Past the closing quote of the string opening at i, or -1 - (offset of the fault).
function stringEnd(text, i) {
  const n = text.length;
  i++;
  for (;;) {
    const c = text.charCodeAt(i);
    if (c === QUOTE) return i + 1;
    if (c !== BACKSLASH) {
      if (c < 32 || i >= n) return -1 - i;
      i++;
      continue;
    }
    const e = text.charCodeAt(i + 1);
    if (e === QUOTE || e === BACKSLASH || e === 47 || e === 98 || e === 102 || e === 110 || e === 114 || e === 116) {
      i += 2;
      continue;
    }
    HEX4.lastIndex = i + 2;
    if (e !== 117 || !HEX4.test(text)) return -1 - i;
    i += 6;
  }
}

// Which wanted key the quoted key text[start, end) is, or null.
function wantedKey(text, start, end, wanted) {
  for (const k of wanted) {
    if (end - start === k.length + 2 && text.startsWith(k, start + 1)) return k;
  }
  // A key written with escapes is rare; decode it to compare.
  const raw = text.slice(start, end);
  if (raw.includes('\\')) {
    const key = JSON.parse(raw);
    if (wanted.has(key)) return key;
  }
  return null;
}

function skipSpace(text, i) {
  for (;;) {
    const c = text.charCodeAt(i);
    if (c === 32 || c === 10 || c === 13 || c === 9) i++;
    else return i;
  }
}

// Scans text as one JSON value. Returns { error, members }: error is the offset of the first
// character that cannot continue the text (-1 when it is valid JSON); members maps each
// wanted key of a top-level object to the [start, end) span of its value (the last one wins).
function scanJson(text, wanted = null) {
  const n = text.length;
  const members = new Map();
  // Closers of the open containers, as char codes.
  const stack = [];
  let i = 0;
  let topObject = false;
  let memberKey = null;
  let memberStart = 0;
  let state = 0; // 0 value, 1 key, 2 after a value
  for (;;) {
    i = skipSpace(text, i);
    if (state === 0) {
      const c = text.charCodeAt(i);
      if (c === 123 || c === 91) {
        if (stack.length === 0 && c === 123) topObject = true;
        const close = c === 123 ? 125 : 93;
        i = skipSpace(text, i + 1);
        if (text.charCodeAt(i) === close) {
          i++;
          state = 2;
        } else {
          stack.push(close);
          state = c === 123 ? 1 : 0;
        }
        continue;
      }
      if (c === QUOTE) {
        i = stringEnd(text, i);
        if (i < 0) return { error: -1 - i, members };
      } else {
        SCALAR.lastIndex = i;
        const m = SCALAR.exec(text);
        if (!m) return { error: i, members };
        i += m[0].length;
      }
      state = 2;
    } else if (state === 1) {
      const keyStart = i;
      if (text.charCodeAt(i) !== QUOTE) return { error: i, members };
      i = stringEnd(text, i);
      if (i < 0) return { error: -1 - i, members };
      if (wanted !== null && topObject && stack.length === 1) memberKey = wantedKey(text, keyStart, i, wanted);
      i = skipSpace(text, i);
      if (text.charCodeAt(i) !== 58) return { error: i, members };
      i = skipSpace(text, i + 1);
      memberStart = i;
      state = 0;
    } else {
      if (stack.length === 0) return { error: i < n ? i : -1, members };
      // A wanted top-level member's value ends here (nested ones end inside their container).
      if (memberKey !== null && stack.length === 1) {
        members.set(memberKey, [memberStart, i]);
        memberKey = null;
      }
      const c = text.charCodeAt(i);
      const close = stack[stack.length - 1];
      if (c === 44) {
        i++;
        state = close === 125 ? 1 : 0;
      } else if (c === close) {
        stack.pop();
        i++;
      } else return { error: i, members };
    }
  }
}

// Offset of the first error, or -1 for valid JSON.
function jsonErrorOffset(text) {
  return scanJson(text).error;
}

function lineColumn(text, offset) {
  let line = 1;
  let last = -1;
  for (let k = text.indexOf('\n'); k !== -1 && k < offset; k = text.indexOf('\n', k + 1)) {
    line++;
    last = k;
  }
  return `${line}:${offset - last}`;
}

// "line:column" of the first JSON error in text, or '' when there is none.
function jsonErrorAt(text) {
  const offset = jsonErrorOffset(text);
  return offset < 0 ? '' : lineColumn(text, offset);
}

module.exports = { scanJson, jsonErrorAt, jsonErrorOffset, lineColumn };
