"""Turns the teacher's guides (docs/guide.*.md) into HTML pages for the Windows installation,
with the pictures they show copied beside them.

    guide_html.py DOCS_DIR OUT_DIR
"""
import html
import pathlib
import re
import shutil
import sys

import markdown  # Debian's python3-markdown


def main() -> int:
    docs, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    for guide in sorted(docs.glob("guide.*.md")):
        lang = guide.stem.split(".")[1]
        text = guide.read_text(encoding="utf-8")
        # Links between the guides point at their HTML pages.
        text = re.sub(r"\(guide\.(\w+)\.md\)", r"(guide.\1.html)", text)
        body = markdown.markdown(text, extensions=["tables", "fenced_code"])
        title = next((line[2:].strip() for line in text.splitlines() if line.startswith("# ")),
                     "Pelmora")
        page = (f'<!DOCTYPE html>\n<html lang="{lang}">\n<head>\n<meta charset="utf-8">\n'
                f"<title>{html.escape(title)}</title>\n"
                "<style>body{font-family:'Yu Gothic UI','Meiryo UI',sans-serif;max-width:60em;"
                "margin:2em auto;padding:0 1em;line-height:1.6}img{max-width:100%}"
                "table{border-collapse:collapse}td,th{border:1px solid #999;padding:.2em .5em}"
                "</style>\n</head>\n<body>\n" + body + "\n</body>\n</html>\n")
        (out / f"guide.{lang}.html").write_text(page, encoding="utf-8")
        for picture in re.findall(r"!\[[^\]]*\]\(([^)\s]+\.png)\)", text):
            shutil.copy2(docs / picture, out / pathlib.Path(picture).name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
