'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { checkPayload, MAX_DEPTH } = require('../src/pvp/payload');

// A seeded source, so every run checks the same values.
function random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Text that JSON writes in 1 to 6 bytes a unit: ASCII, quotes and backslashes, control
// characters, Chinese, emoji (surrogate pairs) and a lone surrogate.
const PIECES = ['a', 'turn', '"', '\\', '\n', '\u0001', '第', '回合', '😀', '\ud800', ''];

function value(rand, depth) {
  const pick = rand();
  if (depth >= 5 || pick < 0.45) {
    const kind = Math.floor(rand() * 5);
    if (kind === 0) return Math.floor(rand() * 1e6) / (rand() < 0.5 ? 1 : 7);
    if (kind === 1) return rand() < 0.5;
    if (kind === 2) return null;
    return Array.from({ length: Math.floor(rand() * 6) }, () => PIECES[Math.floor(rand() * PIECES.length)]).join('');
  }
  const n = Math.floor(rand() * 6);
  if (pick < 0.7) return Array.from({ length: n }, () => value(rand, depth + 1));
  const o = {};
  for (let i = 0; i < n; i++) o[`${PIECES[Math.floor(rand() * PIECES.length)]}${i}`] = value(rand, depth + 1);
  return o;
}

const jsonBytes = (v) => Buffer.byteLength(JSON.stringify(v));
const nestedArrays = (depth, inner = []) => {
  let v = inner;
  for (let i = 1; i < depth; i++) v = [v];
  return v;
};

describe('PvP payload check', () => {
  it('passes exactly the payloads whose JSON fits the limit', () => {
    const rand = random(20261223);
    for (let i = 0; i < 400; i++) {
      const v = { sid: 'peer', battleTurnData: value(rand, 2) };
      const size = jsonBytes(v);
      for (const cap of [size - 1, size, size + 1, size * 6]) {
        const refused = checkPayload(v, cap);
        assert.equal(refused === '', size <= cap, `case ${i}, ${size} bytes against ${cap}: ${JSON.stringify(v)} -> ${refused}`);
        if (refused) assert.match(refused, new RegExp(`the limit is ${cap}$`));
      }
    }
  });

  it('refuses what is nested too deep, binary data and what is far too big', () => {
    const table = [
      [nestedArrays(MAX_DEPTH), 1000, ''],
      [nestedArrays(MAX_DEPTH + 1), 1000, /nested deeper than 32/],
      [nestedArrays(MAX_DEPTH + 1, [{ a: '' }]), 1000, /nested deeper than 32/],
      [{ a: nestedArrays(MAX_DEPTH, { b: 1 }) }, 1000, /nested deeper than 32/],
      [nestedArrays(100000), 1e9, /nested deeper than 32/],
      [{ blob: Buffer.alloc(4) }, 1000, /binary data/],
      [{ a: nestedArrays(MAX_DEPTH - 1, { b: 1 }) }, 1000, ''],
      [{ blob: 'x'.repeat(6000) }, 32768, ''],
      [{ blob: '\u0001'.repeat(5000) }, 32768, ''],
      [{ blob: '\u0001'.repeat(6000) }, 32768, /^36011 bytes; the limit is 32768$/],
      [Array.from({ length: 40000 }, () => 0), 32768, /^over 32768 bytes/],
      // Values whose JSON is longer than it looks: every sign, comma and escape counts.
      [Array(1000).fill(0.30000000000000004), 20001, ''],
      [Array(1000).fill(0.30000000000000004), 20000, /^20001 bytes/],
      [Array(10000).fill(''), 30000, /the limit is 30000$/],
      [Object.fromEntries(Array.from({ length: 500 }, (_, i) => [`${'\u0001'.repeat(10)}${i}`, ''])), 33000, /^34391 bytes/],
    ];
    for (const [v, cap, expected] of table) {
      const refused = checkPayload(v, cap);
      if (expected === '') assert.equal(refused, '');
      else assert.match(refused, expected);
    }
  });
});
