#!/usr/bin/env python3
"""Plays a new career day by day the way a player would, headless, and keeps a picture of every
step: python3 scripts/automation/play_days.py OUT [DAYS] [BUILD_DIR]

Scripts cannot branch, so each step is a run of the game: it loads the day's save from a copy of
that morning's data directory, replays the day's steps so far, dumps the screen and the player,
and the policy below picks the next step from what is shown (an incident's option, a free cell
in a battle, a popup's button, the day's action, a wait when out of energy). A day is done when
the day label changes; its data directory becomes the next morning's. OUT/log.txt lists every
step with the day's figures and every error line of the game's log; OUT/dNNN_SS.png and .txt
are the screen and the script of each step. SEED (environment, default 7) varies the choices,
CHARACTER (default character02) picks who is played;
a second call with the same OUT continues where the first stopped."""
import json, re, os, shutil, subprocess, sys, random

SRC = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else sys.exit(__doc__)
DAYS = int(sys.argv[2]) if len(sys.argv) > 2 else 10
GAME = os.path.join(os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else os.path.join(SRC, "build", "default"),
                    "app", "tamarind")
os.makedirs(OUT, exist_ok=True)

NEW = """tap Sponsor
wait hidden Sponsor
tap Menu/Login/Local
wait visible Menu/Routes
tap Menu/Routes/NewCharacter
wait visible SelectCharacter
tap SelectCharacter/ListFrame/Scroll/List/{character}/Open
wait visible CharacterSetting
tap CharacterSetting/Go
wait 4
tap Game/Opening/Tap
wait 4
tap Game/Opening/Tap
wait 4
tap Game/Opening/Tap
wait 4
tap Game/Opening/Tap
wait hidden Game/Opening 20
wait hidden Game/DisableMask 20""".format(character=os.environ.get("CHARACTER", "character02")).splitlines()

CONT = """tap Sponsor
wait hidden Sponsor
tap Menu/Login/Local
wait visible Menu/Routes
tap Menu/Routes/Continue
wait visible StartGame
tap StartGame/ListFrame/Scroll/List/slot0/Open
tap StartGame/Go
wait visible Game/TopBar 20
wait hidden Game/DisableMask 20""".splitlines()


def run(datadir, steps, tag, seed):
    script = os.path.join(OUT, tag + ".txt")
    shot = os.path.join(OUT, tag + ".png")
    with open(script, "w") as f:
        f.write("\n".join(steps + ["dump tree Game", "dump record player", f"screenshot {shot}"]) + "\n")
    p = subprocess.run([GAME, "--headless", "--seed", str(seed), "--data-dir", datadir, "--script", script],
                       capture_output=True, text=True, timeout=600)
    nodes, player = {}, None
    stack = []
    for line in p.stdout.splitlines():
        if line.startswith("{"):
            try:
                j = json.loads(line)
            except Exception:
                continue
            if j.get("record") == "player":
                player = j["json"]
            continue
        m = re.match(r"^( *)(\S+) \[([a-z]+)(, hidden)?\](?: (\".*\"))?$", line)
        if not m:
            continue
        depth = len(m.group(1)) // 2
        stack = stack[:depth] + [m.group(2)]
        path = "Game/" + "/".join(stack[1:]) if depth else "Game"
        text = json.loads(m.group(5)) if m.group(5) else ""
        nodes[path] = {"type": m.group(3), "visible": not m.group(4), "text": text}
    errs = [l for l in p.stderr.splitlines() if "error" in l.lower() or "warn" in l.lower()]
    return p.returncode, nodes, player, p.stderr, errs


def vis(nodes, path):
    n = nodes.get(path)
    return bool(n and n.get("visible"))


def shown_buttons(nodes, prefix):
    return [k for k, n in nodes.items() if k.startswith(prefix) and n.get("type") == "button" and n.get("visible")]




WAITC = ["wait hidden Game/Battle/Battle/InputCover 30", "wait hidden Game/Battle/Battle/Shake/GridCover 30"]
OFFICE = ["Hea", "Practice", "Entertain", "Social", "Task", "Challenge", "Field", "Task", "Practice", "Field", "Leave",
          "Social"]
HOME = ["Rest", "Entertainment", "Learning", "Field", "Equipment", "Book", "Rest", "Field"]
DISTRICT_EXPOSURE = {d["id"]: int(d["exposureRequired"]) for d in json.load(open(os.path.join(SRC, "content", "Data", "districts.json"), encoding="utf-8"))}
POPUP_EXTRA = ["Contest", "Chapter", "Episodes"]
log = open(os.path.join(OUT, "log.txt"), "a")


def say(*a):
    line = " ".join(str(x) for x in a)
    print(line, flush=True)
    log.write(line + "\n")
    log.flush()


def scroll_to(nodes, button):
    """A row below the fold of its list is scrolled up first, as a player would (rows are
    about 100 px high; the list clamps what is too far)."""
    m = re.match(r"^(.*)/List/([^/]+)/", button)
    if not m or nodes.get(m.group(1), {}).get("type") != "scroll":
        return []
    list_path = m.group(1) + "/List"
    rows = [k for k in nodes if k.startswith(list_path + "/") and k.count("/") == list_path.count("/") + 1
            and nodes[k].get("visible")]
    row = m.group(1) + "/List/" + m.group(2)
    index = rows.index(row) if row in rows else 0
    # From the top: the day's earlier steps may have scrolled the list already.
    down = [f"scroll {m.group(1)} {index * 100}"] if index > 2 else []
    return [f"scroll {m.group(1)} -100000"] + down + ["wait 0.3"]


def decide(nodes, rng, state, bad, player):
    """The next steps for what is on screen, or None when nothing is to be done."""
    exposure = int(float((player or {}).get("exposure", "0") or 0))
    DISTRICTS = [k for k, v in DISTRICT_EXPOSURE.items() if v <= exposure] or ["hk01"]
    def ok(path):
        return vis(nodes, path) and path not in bad
    if vis(nodes, "Game/Ending"):
        if ok("Game/Ending/Finale/Exit"):
            return ["tap Game/Ending/Finale/Exit", "wait 2"], "finale exit"
        if ok("Game/Ending/Picture"):
            return ["tap Game/Ending/Picture", "wait 3"], "ending picture"
        return ["wait 2"], "ending wait"
    if vis(nodes, "Game/Battle/Battle/Shake/Grid"):
        if vis(nodes, "Game/Battle/Battle/EndPanel"):
            ends = [b for b in shown_buttons(nodes, "Game/Battle/Battle/EndPanel/") if b not in bad]
            if ends and state.get("endwait", 0) >= 1:
                b = rng.choice(ends)
                return ["tap " + b, "wait 1"], "battle end: " + nodes[b]["text"]
            state["endwait"] = state.get("endwait", 0) + 1
            return ["wait 2"], "battle end"
        cells = [c for c in shown_buttons(nodes, "Game/Battle/Battle/Shake/Grid/") if c.count("/") == 5 and c not in bad
                 and not vis(nodes, c + "/Self") and not vis(nodes, c + "/Opponent")]
        if not cells:
            return ["wait 1"], "battle wait"
        c = rng.choice(cells)
        return WAITC + ["tap " + c], "cell " + c.rsplit("/", 1)[1]
    inc = "Game/Popup/Window/Incident"
    if vis(nodes, inc):
        if ok(inc + "/Result/Confirm"):
            return ["tap " + inc + "/Result/Confirm"], "confirm result"
        opts = [b for b in shown_buttons(nodes, inc + "/Options/") if b.count("/") == 5 and b not in bad]
        if opts:
            o = rng.choice(opts)
            return ["tap " + o, "wait 1"], "option " + o.rsplit("/", 1)[1] + " " + nodes[o]["text"][:30]
        return ["wait 1"], "incident wait"
    if ok("Game/Trigger/FrameObject"):
        return ["tap Game/Trigger/FrameObject", "wait 1"], "trigger"
    for name in ("History", "Instruction"):
        if ok(f"Game/{name}/Close"):
            return [f"tap Game/{name}/Close"], "close " + name
    pw = "Game/Popup/Window"
    popups = [k.rsplit("/", 1)[1] for k in nodes if k.count("/") == 3 and k.startswith(pw + "/") and vis(nodes, k)]
    if popups:
        p = popups[0]
        base = f"{pw}/{p}"
        btns = [b for b in shown_buttons(nodes, base + "/") if b not in bad and not b.endswith("/Close")
                and "/Tabs/" not in b and not b.endswith("Back")]
        tries = state.setdefault("popup_tries", 0)
        if btns and tries < 3 and not state.get("peek"):
            state["popup_tries"] = tries + 1
            b = rng.choice(btns)
            return scroll_to(nodes, b) + ["tap " + b, "wait 1"], f"popup {p}: {b[len(base)+1:]} '{nodes[b]['text'][:20]}'"
        if ok(base + "/Close"):
            state["popup_tries"] = 0
            state["peek"] = False
            state["shift"] = state.get("shift", 0) + 1
            return ["tap " + base + "/Close", "wait 1"], "close popup " + p
        return ["back", "wait 1"], "back from popup " + p
    if vis(nodes, "Game/DisableMask") or vis(nodes, "Game/EndDayMask"):
        return ["wait 2"], "wait mask/notice"
    if vis(nodes, "Game/Locations/Field/Info") and not state.get("acted"):
        if state.get("field_peek") is None:
            state["field_peek"] = rng.random() < 0.3
            if state["field_peek"]:
                extra = rng.choice(POPUP_EXTRA)
                path = "Game/Locations/Field/Info/Episodes" if extra == "Episodes" else "Game/Locations/Field/" + extra
                d = rng.choice(DISTRICTS)
                return [f"tap Game/Locations/Field/Map/{d}", "wait 0.5", "tap " + path, "wait 1"], f"field {d} open {extra}"
        d = rng.choice(DISTRICTS)
        state["acted"] = True
        return [f"tap Game/Locations/Field/Map/{d}", "wait 0.5", "tap Game/Locations/Field/Info/Explore", "wait 1"], "explore " + d
    for loc, plan in (("Office", OFFICE), ("Home", HOME)):
        panel = f"Game/Locations/{loc}/ActionPanel"
        if vis(nodes, panel) and not state.get("acted"):
            energy = int(nodes.get("Game/Bars/Energy/Text", {}).get("text", "0/0").split("/")[0] or 0)
            if energy < 15:
                return ["wait 330"], f"energy {energy}: a player waits five minutes"
            # Now and then a look at the top bar's popups first.
            if not state.get("looked") and rng.random() < 0.25:
                state["looked"] = True
                which = rng.choice(["Status", "History", "Instruction"])
                return [f"tap Game/TopBar/{which}", "wait 1"], "topbar " + which
            action = plan[(state["day"] + state.get("shift", 0)) % len(plan)]
            mood = int(float((player or {}).get("mood", "50") or 50))
            fit = int(float((player or {}).get("fitness", "50") or 50))
            if not state.get("shift") and (mood < 20 or fit < 20):
                action = {"Office": "Entertain" if mood < 20 else "Hea", "Home": "Rest"}[loc]
            b = f"{panel}/{action}"
            if b in bad:
                state["shift"] = state.get("shift", 0) + 1
                return ["wait 0.1"], "skip " + action
            if action != "Field":
                state["acted"] = action not in ("Entertainment", "Learning", "Equipment", "Book", "Task", "Challenge")
            state["popup_tries"] = 0
            return ["tap " + b, "wait 1.5"], f"{loc} {action}"
    if state.get("idle", 0) < 3:
        state["idle"] = state.get("idle", 0) + 1
        return ["wait 2"], "wait"
    if state.get("acted") and state.get("retries", 0) < 2:
        state["retries"] = state.get("retries", 0) + 1
        state["acted"] = False
        state["idle"] = 0
        state["shift"] = state.get("shift", 0) + 1
        return ["wait 0.1"], "RETRY: the action did not end the day"
    return None, "stuck"


def main():
    seed = int(os.environ.get("SEED", "7"))
    snap = os.path.join(OUT, "snap_day0")
    start = 0
    if os.path.exists(os.path.join(OUT, "last")):
        start, snap = open(os.path.join(OUT, "last")).read().split()
        start = int(start)
    for day in range(start, start + DAYS):
        rng = random.Random(seed * 1000 + day)
        steps = NEW if day == 0 else CONT
        steps = list(steps) + ["wait 1.5"]
        state = {"day": day}
        bad = set()
        first_text = None
        for probe in range(80):
            work = os.path.join(OUT, "work")
            shutil.rmtree(work, ignore_errors=True)
            if day == 0:
                os.makedirs(work)
            else:
                shutil.copytree(snap, work)
            tag = f"d{day:03d}_{probe:02d}"
            rc, nodes, player, err, errs = run(work, steps, tag, seed + day)
            if rc != 0:
                if "no record named 'player'" in err:
                    say(f"  [{tag}] the career is over: back at the main menu")
                    return
                failed = [l for l in err.splitlines() if "script failed" in l]
                say(f"  [{tag}] step failed: {failed[-1] if failed else err[-300:]}")
                m = re.search(r": (?:tap|wait visible) (\S+)", failed[-1] if failed else "")
                if m:
                    bad.add(m.group(1).rstrip(":"))
                # drop the last decision
                steps = steps[: state.pop("mark", len(steps))]
                if m and "/Grid/Cell" in m.group(1):
                    steps += WAITC + ["wait 2", "wait 1.5"]  # the battle moved on while the covers were up
                continue
            bad = {b for b in bad if "/Grid/Cell" not in b}
            for e in errs:
                if "Failed to load time from Server" not in e and "script failed" not in e:
                    say(f"  [{tag}] LOG {e}")
            for path, node in nodes.items():
                if vis(nodes, path) and re.search(r"&value|\{\d|\{\}|NaN|inf\b", node.get("text", "")):
                    say(f"  [{tag}] RAW TEXT {path}: {node['text']}")
            daytext = nodes.get("Game/TopBar/Day", {}).get("text")
            if first_text is None:
                first_text = daytext
                say(f"day {day}: {daytext} cash={player and player.get('cash')} energy={player and player.get('energy')} mood={player and player.get('mood')} fit={player and player.get('fitness')} perf={player and player.get('workPerformance')} pos={player and player.get('workPosition')}")
            elif daytext != first_text:
                say(f"  -> {daytext}")
                snap = os.path.join(OUT, f"snap_day{day + 1}")
                shutil.rmtree(snap, ignore_errors=True)
                shutil.copytree(work, snap)
                break
            notice = nodes.get("Game/Notice/Panel/Text", {})
            nxt, why = decide(nodes, rng, state, bad, player)
            if nxt is None:
                say(f"  [{tag}] STUCK, see {tag}.png")
                return
            state["mark"] = len(steps)
            say(f"  [{tag}] {why}")
            steps += nxt + ["wait 1.5"]
        else:
            say("  too many probes")
            return
        open(os.path.join(OUT, "last"), "w").write(f"{day + 1} {snap}")


main()
