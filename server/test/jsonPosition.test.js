'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { jsonErrorAt, jsonErrorOffset } = require('../src/jsonPosition');

const SUITE = path.resolve(__dirname, '..', '..', '..', 'shared', 'testdata', 'JSONTestSuite', 'test_parsing');

describe('JSON error positions', () => {
  it('points at the first character that cannot continue the text', () => {
    const table = [
      ['{}', ''],
      ['  [1, 2.5e3, "x\\u00e9", true, null, {"a": []}]  ', ''],
      ['', '1:1'],
      ['{"a": 1,}', '1:9'],
      ['[1,\n 2,\n 3 4]', '3:4'],
      ['{"a" 1}', '1:6'],
      ['"tab\there"', '1:5'],
      ['[01]', '1:3'],
      ['{"a": [1, 2}', '1:12'],
      ['[1] x', '1:5'],
      ['"\\x"', '1:2'],
    ];
    for (const [text, at] of table) assert.equal(jsonErrorAt(text), at, JSON.stringify(text));
  });

  it('handles nesting far deeper than a recursive parser could', () => {
    const deep = '['.repeat(200000) + ']'.repeat(200000);
    assert.equal(jsonErrorOffset(deep), -1);
    assert.equal(jsonErrorOffset(`${deep}]`), 400000);
  });

  it('agrees with JSON.parse on the whole conformance suite', { skip: fs.existsSync(SUITE) ? false : 'JSONTestSuite not found beside the repository' }, () => {
    for (const file of fs.readdirSync(SUITE)) {
      let text;
      try {
        text = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(fs.readFileSync(path.join(SUITE, file)));
      } catch {
        continue;
      }
      let parses = true;
      try {
        JSON.parse(text);
      } catch {
        parses = false;
      }
      assert.equal(jsonErrorOffset(text) < 0, parses, file);
    }
  });
});
