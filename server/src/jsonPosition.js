'use strict';
// Where JSON text first goes wrong, as line:column; JSON.parse of Node 20 does not always say.

const SCALAR = /-?(?:0|[1-9]\d*)(?:\.\d+)?(?:[eE][+-]?\d+)?|true|false|null/y;
const HEX4 = /[0-9a-fA-F]{4}/y;

// Offset of the first error, or -1 for valid JSON. Iterative, so deep nesting is no danger.
function jsonErrorOffset(text) {
  const n = text.length;
  let i = 0;
  const stack = [];
  const skip = () => {
    while (i < n && (text[i] === ' ' || text[i] === '\t' || text[i] === '\n' || text[i] === '\r')) i++;
  };
  const string = () => {
    i++;
    while (i < n) {
      const c = text[i];
      if (c === '"') { i++; return true; }
      if (c < ' ') return false;
      if (c === '\\') {
        const e = text[i + 1];
        if (e !== undefined && '"\\/bfnrt'.includes(e)) { i += 2; continue; }
        HEX4.lastIndex = i + 2;
        if (e === 'u' && HEX4.test(text)) { i += 6; continue; }
        return false;
      }
      i++;
    }
    return false;
  };
  let state = 'value';
  for (;;) {
    skip();
    if (state === 'value') {
      const c = text[i];
      if (c === '{' || c === '[') {
        stack.push(c === '{' ? '}' : ']');
        i++;
        skip();
        if (text[i] === stack[stack.length - 1]) { stack.pop(); i++; state = 'after'; } else state = c === '{' ? 'key' : 'value';
        continue;
      }
      if (c === '"') {
        if (!string()) return i;
      } else {
        SCALAR.lastIndex = i;
        const m = SCALAR.exec(text);
        if (!m) return i;
        i += m[0].length;
      }
      state = 'after';
    } else if (state === 'key') {
      if (text[i] !== '"' || !string()) return i;
      skip();
      if (text[i] !== ':') return i;
      i++;
      state = 'value';
    } else {
      if (!stack.length) return i < n ? i : -1;
      const close = stack[stack.length - 1];
      if (text[i] === ',') { i++; state = close === '}' ? 'key' : 'value'; } else if (text[i] === close) { stack.pop(); i++; } else return i;
    }
  }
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

module.exports = { jsonErrorAt, jsonErrorOffset };
