"""The C library's text conversions as the job uses them: strtok, strtol, strtod, "%f" and the stream's
default double format. Lines are handled as latin-1 strings so that every byte maps to one character."""

import math
import re

_INT_PREFIX = re.compile(r"[ \t\n\v\f\r]*([+-]?[0-9]+)")
_FLOAT_PREFIX = re.compile(
    r"[ \t\n\v\f\r]*([+-]?(?:"
    r"0[xX](?:[0-9a-fA-F]+\.?[0-9a-fA-F]*|\.[0-9a-fA-F]+)(?:[pP][+-]?[0-9]+)?"
    r"|(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?"
    r"|[iI][nN][fF](?:[iI][nN][iI][tT][yY])?"
    r"|[nN][aA][nN](?:\([0-9A-Za-z_]*\))?))"
)


def strtol_value(text):
    """The integer that strtol(text, 10) reads before clamping, 0 when there is no leading number."""
    if text.isascii() and text.isdigit():
        return int(text)
    m = _INT_PREFIX.match(text)
    return int(m.group(1)) if m else 0


def to_int32(value):
    """strtol's result (clamped to the 64-bit long range) stored into a 32-bit int."""
    value = max(-(1 << 63), min((1 << 63) - 1, value))
    value &= 0xFFFFFFFF
    return value - (1 << 32) if value >= 1 << 31 else value


def strtod(text):
    """The double that strtod reads from the start of text, 0.0 when there is no leading number."""
    if text and text[0] in "0123456789.-+" and "_" not in text:
        try:
            return float(text)
        except ValueError:
            pass
    m = _FLOAT_PREFIX.match(text)
    if not m:
        return 0.0
    number = m.group(1)
    sign = -1.0 if number.startswith("-") else 1.0
    body = number.lstrip("+-")
    lower = body.lower()
    if lower.startswith("0x"):
        if not re.match(r"0x(?:[0-9a-f]|\.[0-9a-f])", lower):
            return sign * 0.0  # "0x" without hex digits reads as the 0
        if "p" not in lower:
            lower += "p0"
        return sign * float.fromhex(lower)
    if lower.startswith("inf"):
        return sign * math.inf
    if lower.startswith("nan"):
        return math.nan
    return sign * float(body)


def trunc_to_int32(value):
    """A double converted to int as C does for values in range (toward zero)."""
    if math.isnan(value) or math.isinf(value):
        return 0
    return to_int32(int(value))


def format_f(value):
    """printf's "%f"."""
    if math.isnan(value):
        return "-nan" if math.copysign(1.0, value) < 0 else "nan"
    return "%f" % value


def format_stream(value):
    """An ostream's default format of a double: six significant digits, %g-like."""
    if math.isnan(value):
        return "-nan" if math.copysign(1.0, value) < 0 else "nan"
    return "%g" % value


_ODD_SPACE = re.compile("[\x1c-\x1f\x85\xa0]")
_C_TOKEN = re.compile("[^ \t\n\v\f\r]+")


def split_c_space(text):
    """Tokens separated by C white space (what a string stream's >> sees)."""
    if _ODD_SPACE.search(text):
        return _C_TOKEN.findall(text)
    return text.split()


class Strtok:
    """strtok over one string with one-character delimiter sets: each call cuts the next token."""

    def __init__(self, text):
        self.text = text
        self.pos = 0

    def next(self, delimiter):
        text, pos = self.text, self.pos
        n = len(text)
        while pos < n and text[pos] == delimiter:
            pos += 1
        if pos >= n:
            self.pos = n
            return None
        end = text.find(delimiter, pos)
        if end < 0:
            self.pos = n
            return text[pos:]
        self.pos = end + 1
        return text[pos:end]
