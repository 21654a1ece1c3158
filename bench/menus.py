"""The disc menu of a DVD from a template of many pages, against one of a single page: the whole program, from a
project that carries its template, to a disc image. The pages are drawn and encoded one after another, so the memory
should not grow with them."""
import shutil
import statistics

from harness import BUILD, TOLVANE, Scratch, measure, report, run

PICTURES = BUILD / "share" / "tolvane" / "install" / "templates" / "gradient"
PAGE = """<menu title="{owner}"><background file="./gradient.jpg" aspectratiomode="crop"/>
<text><label bold="true" align="top" fontsize="64" fontcolor="ffffff">My Movie</label><ypos>110</ypos></text>
<button><image file="./gradient_button.png"/><label fontfile="./font.ttf" fontsize="40">Play</label>
<command title="1">play</command><xpos>220</xpos><ypos>290</ypos><width>200</width><height>58</height></button></menu>"""


def project(folder, clip, pages, own_pictures=False, own_buttons=False):
    """A project of one title whose template has that many pages: all but one in the main menu, one in the title's.
    With own_pictures, each page has a photograph of its own, 1920 x 1080 of noise, in place of the shared one; with
    own_buttons, its button has a picture of its own, 3000 x 3000 of one colour (some 30 KB as PNG)."""
    name = f"{pages}{' own' if own_pictures else ''}{' buttons' if own_buttons else ''}"
    template = folder / f"template {name}"
    template.mkdir()
    for picture in ("gradient.jpg", "gradient_button.png"):
        shutil.copy(PICTURES / picture, template / picture)
    shutil.copy("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", template / "font.ttf")
    owners = ["root"] * max(pages - 1, 1) + (["1"] if pages > 1 else [])
    menus = ""
    for number, owner in enumerate(owners):
        page = PAGE.format(owner=owner)
        if own_pictures:
            run("ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", f"color=c=0x{number * 2503 % 0xffffff:06x}"
                ":s=1920x1080,noise=alls=40:allf=u", "-frames:v", "1", template / f"{number}.jpg")
            page = page.replace("./gradient.jpg", f"./{number}.jpg")
        if own_buttons:
            run("ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", f"color=c=0x{number * 7919 % 0xffffff:06x}"
                ":s=3000x3000", "-frames:v", "1", template / f"button{number}.png")
            page = page.replace("./gradient_button.png", f"./button{number}.png")
        menus += page
    xml = f"<template><type>2</type>{menus}<BaseFolder>{template}</BaseFolder></template>"
    (template / "template.xml").write_text(xml)
    path = folder / f"{name} pages.tvp"
    path.write_text(f'<TolvaneProject type="1"><DiskLabel>MENU</DiskLabel><VideoList><Video file="{clip}"/>'
                    f"</VideoList><MenuTemplate>{xml}</MenuTemplate></TolvaneProject>")
    return path


def burn(folder, project_file):
    return [TOLVANE, "-hide", "-exit", "-burn", "-drive", folder / "menu.iso", "-load", project_file]


with Scratch() as folder:
    clip = folder / "clip.mp4"
    run("ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=d=2:s=720x480:r=30000/1001", "-f", "lavfi",
        "-i", "sine=d=2", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-shortest", clip)
    plain = project(folder, clip, 1)
    for title, one, hundred in (
            ("DVD menu of 100 pages against one of 1", plain, project(folder, clip, 100)),
            ("The same, each page with a photograph of its own", plain, project(folder, clip, 100, True)),
            ("The same, each page with a button picture of its own, against one page with one",
             project(folder, clip, 1, own_buttons=True), project(folder, clip, 100, own_buttons=True))):
        pairs = [(measure(burn(folder, one)), measure(burn(folder, hundred))) for _ in range(5)]
        ratios = sorted(many.megabytes / single.megabytes for single, many in pairs)
        single, many = (statistics.median(timing.megabytes for timing in side) for side in zip(*pairs))
        seconds = statistics.median(timing.seconds for _, timing in pairs)
        report(f"{title}: peak memory", statistics.median(ratios), 1.2,
               f"median {many:.0f} MB against {single:.0f} MB, pairs {ratios[0]:.2f} to {ratios[-1]:.2f}; "
               f"{seconds:.1f} s for the 100 pages")
