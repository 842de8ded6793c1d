'use strict';
// The only place the server reads the wall clock, so tests can hand in their own.

class Clock {
  constructor(nowMs = () => Date.now()) {
    this._nowMs = nowMs;
  }

  nowMs() {
    return this._nowMs();
  }

  nowSeconds() {
    return Math.floor(this._nowMs() / 1000);
  }
}

// A clock a test can set and advance by hand.
class ManualClock extends Clock {
  constructor(startMs) {
    super(() => this.ms);
    this.ms = startMs;
  }

  advance(ms) {
    this.ms += ms;
  }
}

const systemClock = new Clock();

module.exports = { Clock, ManualClock, systemClock };
