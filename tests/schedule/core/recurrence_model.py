#!/usr/bin/python3
"""Checks schedule's recurrence rules against models of its own.

  recurrence_model.py CASES-PROGRAM [SEED]

Makes random cases in zones with daylight saving (one whose clock moves by
half an hour, one whose changes fall at midnight, one a quarter of an hour off
the hour) and in UTC, from 1990 to 2037, most of them next to a change of the
clock, on the 28th to the 31st, on leap days and on month ends. CASES-PROGRAM
(recurrence_cases.cpp) books each case under both day rules; the answers must
be:
 - with the time of day kept, what python-dateutil's rrule gives with the
   zone rules of zoneinfo: the first occurrence after the run (or after the
   load time), the rule's dates at the local time of day of the entry's time;
 - with whole days, what steps of 86400 seconds give as the rules state them
   (a walk of whole days, looking at the local calendar after each step).
Every Minute, Every 15 Minutes and Hourly are steps of absolute time under
both rules. Ends with 77 (skipped) when dateutil or the zone data is missing.
"""
import datetime as dt
import random
import subprocess
import sys

try:
    from dateutil.rrule import DAILY, FR, MO, MONTHLY, TH, TU, WE, WEEKLY, rrule
    from zoneinfo import ZoneInfo, ZoneInfoNotFoundError
except ImportError as error:
    print(f"SKIPPED: {error} (python3-dateutil is not installed)")
    sys.exit(77)

ZONES = ["America/New_York", "Europe/London", "Australia/Lord_Howe", "America/Sao_Paulo",
         "Pacific/Chatham", "UTC"]
CASES_PER_ZONE = 3000
DAY = 86400
TIME_MAX = 2**31 - 1
PERIODS = {"M": 60, "F": 900, "H": 3600, "D": DAY, "W": 7 * DAY}
LETTERS = "MFHDKWTE"
FIRST = int(dt.datetime(1990, 1, 1, tzinfo=dt.timezone.utc).timestamp())
LAST = int(dt.datetime(2037, 12, 31, tzinfo=dt.timezone.utc).timestamp())


def local(t, zone):
    return dt.datetime.fromtimestamp(t, zone)


def changes(zone):
    """Every moment from 1990 to 2037 at which the zone's offset changes."""
    found = []
    t = FIRST
    offset = local(t, zone).utcoffset()
    while t < LAST:
        step = t + DAY // 4
        if local(step, zone).utcoffset() != offset:
            low, high = t, step
            while high - low > 1:
                middle = (low + high) // 2
                if local(middle, zone).utcoffset() == offset:
                    low = middle
                else:
                    high = middle
            found.append(high)
            offset = local(step, zone).utcoffset()
        t = step
    return found


# --- whole days --------------------------------------------------------------


def is_weekend(t, zone):
    return local(t, zone).weekday() >= 5


def walk_to_day(t, day, zone):
    while t <= TIME_MAX and local(t, zone).day != day:
        t += DAY
    return t


def walk_to_month_end(t, zone):
    month = local(t, zone).month
    while t + DAY <= TIME_MAX and local(t + DAY, zone).month == month:
        t += DAY
    return t


def skip_weekend(t, zone):
    while t <= TIME_MAX and is_weekend(t, zone):
        t += DAY
    return t


def checked(t):
    return t if t is not None and 0 <= t <= TIME_MAX else None


def whole_days_next(letter, t, zone):
    if letter in PERIODS:
        return checked(t + PERIODS[letter])
    if letter == "K":
        return checked(skip_weekend(t + DAY, zone))
    if letter == "T":
        return checked(walk_to_day(t + DAY, local(t, zone).day, zone))
    # "E": the day after, then on to the last day of its month.
    t += DAY
    return checked(walk_to_month_end(t, zone) if t <= TIME_MAX else t)


def whole_days_load(letter, t, load, zone):
    period = PERIODS.get(letter, DAY)
    day = local(t, zone).day
    t += period * ((load - t) // period + 1)
    if letter == "K":
        t = skip_weekend(t, zone)
    elif letter == "T":
        t = walk_to_day(t, day, zone)
    elif letter == "E" and t <= TIME_MAX:
        t = walk_to_month_end(t, zone)
    return checked(t)


# --- the time of day kept, by rrule -------------------------------------------


def keep_first_after(letter, t, after, zone):
    """The first occurrence later than `after` of the rule anchored at t."""
    anchor = local(t, zone)
    begin = (local(after, zone) - dt.timedelta(days=3)).date()
    common = dict(dtstart=dt.datetime.combine(begin, dt.time(0, 0), tzinfo=zone),
                  byhour=anchor.hour, byminute=anchor.minute, bysecond=anchor.second)
    rules = {
        "D": lambda: rrule(DAILY, **common),
        "K": lambda: rrule(DAILY, byweekday=(MO, TU, WE, TH, FR), **common),
        "W": lambda: rrule(WEEKLY, byweekday=anchor.weekday(), **common),
        "T": lambda: rrule(MONTHLY, bymonthday=anchor.day, **common),
        "E": lambda: rrule(MONTHLY, bymonthday=-1, **common),
    }
    for occurrence in rules[letter]():
        # fold 0: a time the clock skips is read with the offset before the
        # change, a time it shows twice is its first showing.
        moment = int(occurrence.timestamp())
        if moment > after:
            return checked(moment)
        if moment > TIME_MAX:
            return None
    return None


def keep_next(letter, t, zone):
    if letter in "MFH":
        return whole_days_next(letter, t, zone)
    return keep_first_after(letter, t, t, zone)


def keep_load(letter, t, load, zone):
    if letter in "MFH":
        return whole_days_load(letter, t, load, zone)
    return keep_first_after(letter, t, load, zone)


def expected(case, zone):
    letter, t, load, end = case
    if load < 0:
        return whole_days_next(letter, t, zone), keep_next(letter, t, zone)
    if load > end:
        return None, None
    if t >= load:
        return t, t
    return whole_days_load(letter, t, load, zone), keep_load(letter, t, load, zone)


def lands_on(case, kept, zone):
    """Whether the run booked with the time of day kept falls where the clock
    skips that time of day ("skipped") or shows it twice ("repeated")."""
    letter, t, _, _ = case
    if kept is None or letter in "MFH":
        return None
    anchor, run = local(t, zone), local(kept, zone)
    if run.time() != anchor.time():
        return "skipped"
    wall = run.replace(tzinfo=None)
    first, second = (wall.replace(tzinfo=zone, fold=f).timestamp() for f in (0, 1))
    return "repeated" if first != second else None


# --- cases -------------------------------------------------------------------


def wall_time(rng, zone, year, month, day):
    """A moment at a local time of that date: near midnight, near the hours
    of the changes, or any."""
    hour = rng.choice([23, 0, 1, 2, 3, rng.randrange(24)])
    minute = rng.choice([0, 1, 15, 30, 45, 59, rng.randrange(60)])
    second = rng.choice([0, 1, 59])
    return int(dt.datetime(year, month, day, hour, minute, second, tzinfo=zone).timestamp())


def month_end_time(rng, zone):
    year = rng.randint(1990, 2037)
    month = rng.randint(1, 12)
    last = (dt.date(year + month // 12, month % 12 + 1, 1) - dt.timedelta(days=1)).day
    if rng.random() < 0.2:
        year = rng.choice([y for y in range(1992, 2037, 4)])
        month, last = 2, 29
    day = rng.choice([d for d in (28, 29, 30, 31) if d <= last] + [last])
    return wall_time(rng, zone, year, month, day)


def near_change(rng, letter, zone, moments):
    """A moment whose next run by `letter` falls on the date of a change of
    the clock, within an hour and a half of the change's time; or a day, a
    week or a month before a change."""
    change = rng.choice(moments)
    if rng.random() < 0.3:
        back = rng.choice([0, 1, 2, 3, 6, 7, 8, 27, 28, 29, 30, 31, 59, 60, 61, 62])
        return change - back * DAY + rng.randint(-4 * 60, 4 * 60) * 60 + rng.choice([0, 1, 59])
    before = local(change - 1, zone)
    wall = before.replace(tzinfo=None) + dt.timedelta(minutes=rng.randint(-90, 90))
    date = wall.date()
    if letter == "W":
        date -= dt.timedelta(days=7)
    elif letter in "TE":
        previous = date.replace(day=1) - dt.timedelta(days=1)
        date = previous if letter == "E" else previous.replace(day=min(date.day, previous.day))
    else:
        date -= dt.timedelta(days=rng.choice([1, 1, 1, 2, 3]))
    start = dt.datetime.combine(date, wall.time().replace(second=rng.choice([0, 1, 59])))
    return int(start.replace(tzinfo=zone).timestamp())


def pick_time(rng, letter, zone, moments):
    draw = rng.random()
    if draw < 0.45 and moments:
        t = near_change(rng, letter, zone, moments)
    elif draw < 0.8:
        t = month_end_time(rng, zone)
    else:
        t = rng.randint(FIRST, LAST)
    return min(max(t, FIRST), LAST)


def pick_load(rng, letter, t, moments):
    draw = rng.random()
    if draw < 0.4:
        return -1
    if draw < 0.5:
        return max(0, t - rng.randint(0, 3 * DAY))
    if draw < 0.6:
        load = t + PERIODS.get(letter, DAY) * rng.randint(1, 40)  # exactly on a step
    elif draw < 0.75 and moments:
        later = [m for m in moments if m > t] or moments
        load = rng.choice(later[:6]) + rng.randint(-3 * 3600, 3 * 3600)
    elif draw < 0.9:
        load = t + rng.randint(1, rng.choice([3600, 3 * DAY, 120 * DAY]))
    else:
        load = t + rng.randint(1, 15 * 365 * DAY)
    return min(max(load, t + 1), TIME_MAX)


def pick_end(rng, t):
    return TIME_MAX if rng.random() < 0.8 else min(t + rng.randint(0, 400 * DAY), TIME_MAX)


def main():
    program = sys.argv[1]
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 24
    rng = random.Random(seed)
    cases = []
    for name in ZONES:
        try:
            zone = ZoneInfo(name)
        except ZoneInfoNotFoundError:
            print(f"SKIPPED: no zone data for {name} (tzdata is not installed)")
            return 77
        moments = changes(zone)
        if name != "UTC" and not moments:
            print(f"SKIPPED: the zone data for {name} has no changes of the clock")
            return 77
        for _ in range(CASES_PER_ZONE):
            letter = rng.choice(LETTERS)
            t = pick_time(rng, letter, zone, moments)
            load = pick_load(rng, letter, t, moments)
            cases.append((name, zone, (letter, t, load, pick_end(rng, t))))

    lines = "".join(f"{name} {c[0]} {c[1]} {c[2]} {c[3]}\n" for name, _, c in cases)
    run = subprocess.run([program], input=lines, capture_output=True, text=True, check=True)
    answers = run.stdout.splitlines()
    if len(answers) != len(cases):
        print(f"FAIL: {len(answers)} answers to {len(cases)} cases; {run.stderr}")
        return 1

    wrong = []
    skipped = repeated = 0
    for (name, zone, case), answer in zip(cases, answers):
        got = tuple(None if int(v) < 0 else int(v) for v in answer.split())
        want = expected(case, zone)
        skipped += lands_on(case, want[1], zone) == "skipped"
        repeated += lands_on(case, want[1], zone) == "repeated"
        for rule, g, w in zip(("whole days", "time of day kept"), got, want):
            if g != w:
                letter, t, load, end = case
                show = lambda v: "none" if v is None else f"{v} ({local(v, zone)})"
                wrong.append(f"{name} {letter} from {show(t)} load {load} end {end}, {rule}: "
                             f"got {show(g)}, expected {show(w)}")
    for line in wrong[:25]:
        print("MISMATCH:", line)
    print(f"{len(cases)} cases in {len(ZONES)} zones ({', '.join(ZONES)}), seed {seed}, "
          f"each under both rules ({skipped} runs at a skipped time, {repeated} at a repeated "
          f"one): {len(wrong)} mismatches")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
