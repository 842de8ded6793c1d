'use strict';
// Preloaded by the load test's --count-ticks (node --require): counts the deferred callbacks a
// server process makes, process.nextTick, queueMicrotask and promise reactions, keyed by the
// callers of a random sample of about 1 in SAMPLE (a fixed stride would land on the same
// place of every round trip's repeating pattern of ticks), and writes them to TAMARIND_TICK_COUNT_FILE when the
// process exits. Wrapping adds its own cost, so a counted run is never a measured one.
const fs = require('node:fs');
const v8 = require('node:v8');

const SAMPLE = Number(process.env.TAMARIND_TICK_SAMPLE) || 100;
const FILE = process.env.TAMARIND_TICK_COUNT_FILE;

const counts = { nextTick: 0, queueMicrotask: 0, promiseInit: 0, promiseReaction: 0 };
const callers = { nextTick: new Map(), queueMicrotask: new Map(), promiseInit: new Map() };
// The tick queue's length (ticks queued and not yet run) each time one is queued, in powers of two.
const queueLengths = new Map();
let ticksRun = 0;
// Ticks queued while no tick runs start a drain of the queue; the sizes of those drains.
let drains = 0;

// The three functions that called the counted one (the frames below this file's wrapper).
function callerOf(skip) {
  const frames = new Error().stack.split('\n').slice(1 + skip, 4 + skip);
  return frames.map((f) => {
    const m = /^\s*at (?:async )?([^ ]+) \((.*)\)$/.exec(f) || /^\s*at (.*)$/.exec(f);
    if (!m) return f.trim();
    if (m.length === 2) return `(anonymous) ${m[1].replace(/^.*node_modules\//, '')}`;
    return `${m[1]} ${m[2].replace(/^.*node_modules\//, '').replace(/:\d+$/, '')}`;
  }).join(' < ');
}

// The gaps between samples: uniform in 1 .. 2 SAMPLE - 1 (a small xorshift, seeded, so two
// processes sample alike).
let seed = 0x2545f491;
const gap = () => {
  seed ^= seed << 13;
  seed ^= seed >>> 17;
  seed ^= seed << 5;
  return 1 + ((seed >>> 0) % (2 * SAMPLE - 1));
};
const nextSample = { nextTick: gap(), queueMicrotask: gap(), promiseInit: gap() };
function sample(kind, skip) {
  if (counts[kind] < nextSample[kind]) return;
  nextSample[kind] += gap();
  const key = callerOf(skip);
  callers[kind].set(key, (callers[kind].get(key) || 0) + 1);
}

const nextTick = process.nextTick;
function runTick(callback, ...args) {
  ticksRun++;
  return callback(...args);
}
process.nextTick = function countedNextTick(callback, ...args) {
  counts.nextTick++;
  sample('nextTick', 3);
  const pending = counts.nextTick - 1 - ticksRun;
  if (pending === 0) drains++;
  const bucket = pending === 0 ? 0 : 2 ** Math.ceil(Math.log2(pending + 1));
  queueLengths.set(bucket, (queueLengths.get(bucket) || 0) + 1);
  return typeof callback === 'function' ? nextTick(runTick, callback, ...args) : nextTick(callback, ...args);
};

const queueMicrotask = globalThis.queueMicrotask;
globalThis.queueMicrotask = function countedQueueMicrotask(callback) {
  counts.queueMicrotask++;
  sample('queueMicrotask', 3);
  return queueMicrotask(callback);
};

v8.promiseHooks.createHook({
  init() {
    counts.promiseInit++;
    sample('promiseInit', 3);
  },
  before() {
    counts.promiseReaction++;
  },
});

process.on('exit', () => {
  if (!FILE) return;
  // Async hooks on in the process (init, before, after, destroy, promise resolve hooks): each
  // makes every tick dearer.
  let asyncHooks = null;
  try {
    asyncHooks = Array.from(process.binding('async_wrap').async_hook_fields.slice(0, 5));
  } catch {
    // not available in this Node
  }
  const top = (map) => [...map].sort((a, b) => b[1] - a[1]).slice(0, 25).map(([caller, n]) => ({ caller, samples: n }));
  fs.writeFileSync(FILE, JSON.stringify({
    counts,
    drains,
    sample: SAMPLE,
    asyncHooks,
    stackTraceLimit: Error.stackTraceLimit,
    prepareStackTrace: typeof Error.prepareStackTrace,
    execArgv: process.execArgv,
    queueLengths: [...queueLengths].sort((a, b) => a[0] - b[0]),
    listeners: Object.fromEntries(['exit', 'beforeExit', 'uncaughtException', 'unhandledRejection', 'warning', 'SIGTERM'].map((e) => [e, process.listenerCount(e)])),
    callers: Object.fromEntries(Object.entries(callers).map(([k, m]) => [k, top(m)])),
  }));
});
