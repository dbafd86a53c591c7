#!/usr/bin/env python3
"""Generate the default print templates resources/templates/<name>.json.

Usage:
    python3 scripts/gen_templates.py [output-folder]    (default: resources/templates)

Every printout of the program is a banded template (see src/reports/ReportTemplate.h for the
format). The program ships these files and copies them into the working folder's Print/ on first
start; users change them in the designer afterwards. This script is the one place where the
default layouts are described, so that the 31 files stay consistent: a document layout for the
sales and purchase documents and the stocktake, and list layouts built from each list's columns
(the field names of the printing window's query and the titles of its grid).

The output depends only on this script and is written as the program itself writes templates
(keys sorted, two-space indentation, every key present, numbers in mm rounded to 0.1, whole
numbers without a decimal point, UTF-8, one trailing newline), so that a template saved unchanged
by the designer is byte for byte the shipped file.
"""

import json
import os
import sys

FORMAT_VERSION = 1
FONT = "WenQuanYi Micro Hei"
MONEY = "0.00"

# Usable widths between the default 10 mm margins.
A4_PORTRAIT_WIDTH = 190.0
A4_LANDSCAPE_WIDTH = 277.0

ROW = 6.0        # height of a list row
CAPTION = 7.0    # height of a list's caption row

# --------------------------------------------------------------------------------------------
# Items and bands


def text(x, y, w, h, t, align="left", fmt="", size=0, bold=False, frame=False):
    item = {
        "kind": "text",
        "x": round(x, 1), "y": round(y, 1), "w": round(w, 1), "h": round(h, 1),
        "text": t,
        "align": align,
        "format": fmt,
        "font": {"family": "", "size": size, "bold": bold, "italic": False},
        "frame": frame,
    }
    return item


def rect(x, y, w, h):
    item = text(x, y, w, h, "")
    item["kind"] = "rect"
    return item


def band(kind, height, items, dataset="", auto_columns=False):
    return {"kind": kind, "height": round(height, 1), "items": items, "dataset": dataset,
            "autoColumns": auto_columns}


def tidy(value):
    """Whole numbers as integers, as the program writes them, so that a template saved by the
    designer differs from the shipped one only where the user changed it."""
    if isinstance(value, float) and value == int(value):
        return int(value)
    if isinstance(value, dict):
        return {k: tidy(v) for k, v in value.items()}
    if isinstance(value, list):
        return [tidy(v) for v in value]
    return value


def template(name, title, bands, landscape=False):
    return {
        "formatVersion": FORMAT_VERSION,
        "name": name,
        "title": title,
        "pageSize": "A4",
        "landscape": landscape,
        "margins": {"left": 10, "top": 10, "right": 10, "bottom": 10},
        "font": {"family": FONT, "size": 10, "bold": False, "italic": False},
        "bands": bands,
    }


def page_footer(width):
    return band("pageFooter", 8, [
        text(0, 2, width, 5, "第 {{Page}} 页 / 共 {{Pages}} 页", align="center", size=9),
    ])


# --------------------------------------------------------------------------------------------
# Columns: (field, caption, kind) with kind
#   "t"  text            "d"  date/time       "c"  code or number       "n"  name
#   "q"  quantity (summed)                    "p"  price ("0.00")       "m"  money ("0.00", summed)

WIDTH = {"t": 18, "d": 24, "c": 27, "n": 32, "q": 14, "p": 18, "m": 21, "s": 10}


def caption_size(caption, width):
    """The font size (points) at which a caption fits its column: 10 (the template's size, written
    as 0) when it fits, otherwise smaller, down to 7. A Chinese character is about one em wide."""
    em = sum(1.0 if ord(ch) > 0x2E80 else 0.55 for ch in caption)
    size = (width - 2.0) / (em * 25.4 / 72)
    if size >= 10:
        return 0
    return max(7.0, int(size * 2) / 2.0)


def fit_widths(cols, total):
    """Column widths in mm scaled to fill `total` (the first column is the row number)."""
    base = [WIDTH["s"]] + [WIDTH[k] for _, _, k in cols]
    scale = total / sum(base)
    return [w * scale for w in base]


def list_template(name, title, columns, dataset="FR_DataSet_qd", heading=None,
                  landscape=None, sums=None):
    """A list layout: shop name and list title, print date, a framed caption row repeated on
    every page, one row per dataset row, and a summary with the sums of the quantity and money
    columns and the row count. `heading` is the second title line (default {{zv_codename}})."""
    if landscape is None:
        landscape = sum(WIDTH[k] for _, _, k in columns) + WIDTH["s"] > A4_PORTRAIT_WIDTH
    width = A4_LANDSCAPE_WIDTH if landscape else A4_PORTRAIT_WIDTH
    widths = fit_widths(columns, width)

    title_band = band("title", 24, [
        text(0, 0, width, 9, "{{zv_title}}", align="center", size=16, bold=True),
        text(0, 10, width, 7, heading or "{{zv_codename}}", align="center", size=12, bold=True),
        text(width - 80, 18, 80, 5, "打印日期: {{zv_date}}", align="right", size=9),
    ])

    header, detail = [], []
    x = 0.0
    header.append(text(x, 0, widths[0], CAPTION, "序号", align="center", bold=True, frame=True))
    detail.append(text(x, 0, widths[0], ROW, "{{Line}}", align="center", frame=True))
    x += widths[0]
    for (field, caption, kind), w in zip(columns, widths[1:]):
        header.append(text(x, 0, w, CAPTION, caption, align="center", bold=True, frame=True,
                           size=caption_size(caption, w)))
        numeric = kind in "qpm"
        detail.append(text(x, 0, w, ROW, "{{%s.%s}}" % (dataset, field),
                           align="right" if numeric else "left",
                           fmt=MONEY if kind in "pm" else "", frame=True))
        x += w

    summary = [text(0, 0, widths[0], ROW, "合计", align="center", bold=True, frame=True)]
    x = widths[0]
    summed = sums if sums is not None else [f for f, _, k in columns if k in "qm"]
    for (field, _, kind), w in zip(columns, widths[1:]):
        if field in summed:
            summary.append(text(x, 0, w, ROW, "{{#SUM}}%s.%s{{/SUM}}" % (dataset, field),
                                align="right", fmt=MONEY if kind in "pm" else "", bold=True,
                                frame=True))
        x += w
    summary.append(text(0, ROW + 1, width, 5, "记录数: {{#COUNT}}%s{{/COUNT}}" % dataset,
                        size=9))

    return template(name, title, [
        title_band,
        band("pageHeader", CAPTION, header),
        band("detail", ROW, detail, dataset=dataset),
        page_footer(width),
        band("summary", 2 * ROW + 1, summary),
    ], landscape=landscape)


def auto_list_template(name, title, dataset="FR_DataSet_qd", sums=(), landscape=True):
    """A list whose columns vary with the printing window: the caption row and the rows lay out
    the window's visible columns; the summary sums the named fields every variant has."""
    width = A4_LANDSCAPE_WIDTH if landscape else A4_PORTRAIT_WIDTH
    summary = [text(0, 1, 60, 6, "记录数: {{#COUNT}}%s{{/COUNT}}" % dataset)]
    x = 60.0
    for field, caption, kind in sums:
        # The caption and the sum are separate items: a format applies to a number alone.
        summary.append(text(x, 1, 22, 6, caption + ":", align="right"))
        summary.append(text(x + 22, 1, 40, 6, "{{#SUM}}%s.%s{{/SUM}}" % (dataset, field),
                            fmt=MONEY if kind in "pm" else "", bold=True))
        x += 70
    return template(name, title, [
        band("title", 24, [
            text(0, 0, width, 9, "{{zv_title}}", align="center", size=16, bold=True),
            text(0, 10, width, 7, "{{zv_codename}}", align="center", size=12, bold=True),
            text(width - 80, 18, 80, 5, "打印日期: {{zv_date}}", align="right", size=9),
        ]),
        band("pageHeader", CAPTION, [
            text(0, 0, 10, CAPTION, "序号", align="center", bold=True, frame=True),
        ], auto_columns=True),
        band("detail", ROW, [
            text(0, 0, 10, ROW, "{{Line}}", align="center", frame=True),
        ], dataset=dataset, auto_columns=True),
        page_footer(width),
        band("summary", 8, summary),
    ], landscape=landscape)


# --------------------------------------------------------------------------------------------
# Document layouts


def fixed_columns(cols):
    """The caption row and the detail row of a document layout: (caption, value text, width,
    alignment, format) per column, left to right. Returns the two lists of items and each
    column's left edge."""
    header, detail, lefts = [], [], []
    x = 0.0
    for caption, value, cw, align, fmt in cols:
        header.append(text(x, 0, cw, CAPTION, caption, align="center", bold=True, frame=True,
                           size=caption_size(caption, cw)))
        detail.append(text(x, 0, cw, ROW, value, align=align, fmt=fmt, frame=True))
        lefts.append(x)
        x += cw
    return header, detail, lefts


def document_template(name, title, party_caption, price_field, amount_field):
    """The sales or purchase document: heading, the document's header values, one row per line,
    and the totals, the shop's address and the signature lines."""
    ds = "FR_DataSet"
    w = A4_PORTRAIT_WIDTH
    title_band = band("title", 42, [
        text(0, 0, w, 9, "{{zv_title}}", align="center", size=16, bold=True),
        text(0, 10, w, 7, "{{zv_codename}}", align="center", size=13, bold=True),
        text(0, 20, 95, 6, party_caption + " {{zv_khmc}}"),
        text(95, 20, 95, 6, "联系电话: {{zv_lxdh}}"),
        text(0, 27, 95, 6, "业务日期: {{zv_date}} {{zv_time}}"),
        text(95, 27, 95, 6, "发票类型: {{zv_fplx}}"),
        text(0, 34, 95, 6, "业务单号: {{zv_code}}"),
        text(95, 34, 95, 6, "付款方式: {{zv_fkfs}}"),
    ])
    cols = [
        ("序号", "{{Line}}", 10, "center", ""),
        ("配件编码", "{{%s.pjbm}}" % ds, 26, "left", ""),
        ("配件名称", "{{%s.pjmc}}" % ds, 34, "left", ""),
        ("车型", "{{%s.cx}}" % ds, 20, "left", ""),
        ("产地", "{{%s.cd}}" % ds, 16, "left", ""),
        ("单位", "{{%s.dw}}" % ds, 11, "center", ""),
        ("数量", "{{%s.sl}}" % ds, 14, "right", ""),
        ("单价", "{{%s.%s}}" % (ds, price_field), 19, "right", MONEY),
        ("金额", "{{%s.%s}}" % (ds, amount_field), 22, "right", MONEY),
        ("货位", "{{%s.hw}}" % ds, 18, "left", ""),
    ]
    header, detail, _ = fixed_columns(cols)
    summary = band("summary", 38, [
        text(0, 0, 100, 6, "合计金额(大写): {{zv_ssje_dx}}", frame=True),
        text(100, 0, 40, 6, "总数: {{#SUM}}%s.sl{{/SUM}}" % ds, frame=True),
        rect(140, 0, 50, 6),
        text(141, 0, 12, 6, "合计:"),
        text(153, 0, 36, 6, "{{zv_ssje}}", align="right", fmt=MONEY, bold=True),
        text(0, 7, 12, 6, "运费:"),
        text(12, 7, 40, 6, "{{zv_yf}}", fmt=MONEY),
        text(60, 7, 12, 6, "优惠:"),
        text(72, 7, 40, 6, "{{zv_yh}}", fmt=MONEY),
        text(0, 14, 100, 6, "地址: {{zv_gsdz}}"),
        text(100, 14, 45, 6, "电话: {{zv_gsdh}}"),
        text(145, 14, 45, 6, "传真: {{zv_gscz}}"),
        text(0, 21, 60, 6, "发货方式: {{zv_fhfs}}"),
        text(60, 21, 40, 6, "打包: {{zv_dbfs}}"),
        text(100, 21, 30, 6, "制单: {{zv_zdy}}"),
        text(130, 21, 25, 6, "发货:"),
        text(155, 21, 35, 6, "客户签字:"),
        text(0, 29, w, 6, "{{zv_zjxx}}", size=9),
    ])
    return template(name, title, [
        title_band,
        band("pageHeader", CAPTION, header),
        band("detail", ROW, detail, dataset=ds),
        page_footer(w),
        summary,
    ])


def stocktake_template():
    """The stocktake document: book and counted quantities and amounts of each line."""
    ds = "FR_DataSet"
    w = A4_PORTRAIT_WIDTH
    title_band = band("title", 34, [
        text(0, 0, w, 9, "{{zv_title}}", align="center", size=16, bold=True),
        text(0, 10, w, 7, "库存盘点单", align="center", size=13, bold=True),
        text(0, 20, 95, 6, "业务单号: {{zv_code}}"),
        text(95, 20, 95, 6, "盘点日期: {{zv_date}} {{zv_time}}"),
        text(0, 27, 190, 6, "备注: {{zv_bz}}"),
    ])
    cols = [
        ("序号", "{{Line}}", 10, "center", ""),
        ("配件编码", "{{%s.pjbm}}" % ds, 25, "left", ""),
        ("配件名称", "{{%s.pjmc}}" % ds, 31, "left", ""),
        ("车型", "{{%s.cx}}" % ds, 18, "left", ""),
        ("单位", "{{%s.dw}}" % ds, 10, "center", ""),
        ("帐面数", "{{%s.zms}}" % ds, 14, "right", ""),
        ("帐面单价", "{{%s.zmdj}}" % ds, 17, "right", MONEY),
        ("帐面金额", "{{%s.zmje}}" % ds, 19, "right", MONEY),
        ("实盘数", "{{%s.pds}}" % ds, 14, "right", ""),
        ("实盘单价", "{{%s.pddj}}" % ds, 15, "right", MONEY),
        ("实盘金额", "{{%s.pdje}}" % ds, 17, "right", MONEY),
    ]
    header, detail, lefts = fixed_columns(cols)
    sums = {"zms": "", "zmje": MONEY, "pds": "", "pdje": MONEY}
    summary = [text(0, 0, 10, ROW, "合计", align="center", bold=True, frame=True)]
    for (_, value, cw, _, _), x in zip(cols, lefts):
        field = value[len("{{%s." % ds):-2] if value.startswith("{{%s." % ds) else ""
        if field in sums:
            summary.append(text(x, 0, cw, ROW, "{{#SUM}}%s.%s{{/SUM}}" % (ds, field),
                                align="right", fmt=sums[field], bold=True, frame=True))
    summary += [
        text(0, 9, 60, 6, "盘点员: {{zv_pdy}}"),
        text(60, 9, 60, 6, "制单: {{zv_zdy}}"),
        text(120, 9, 70, 6, "主管: {{zv_zg}}"),
    ]
    return template("pdd", "库存盘点", [
        title_band,
        band("pageHeader", CAPTION, header),
        band("detail", ROW, detail, dataset=ds),
        page_footer(w),
        band("summary", 16, summary),
    ])


def receivables_template():
    """The receivables list: one row per document that still owes money, with the sum of the
    outstanding amounts and the number of documents."""
    cols = [
        ("zvdate", "业务日期", "d"),
        ("zvcode", "业务单号", "c"),
        ("khmc", "客户名称", "n"),
        ("fkfs", "付款方式", "t"),
        ("fplx", "发票类型", "t"),
        ("C_sq", "尚欠金额", "m"),
    ]
    return list_template("xsqd_qk", "销售欠款清单", cols)


def reconciliation_template():
    """In/out reconciliation with one customer or supplier: the sales documents
    (FR_DataSet_qd), then the purchase documents (FR_DataSet_qd_2), with the debts of both."""
    w = A4_PORTRAIT_WIDTH
    sales = [("zvdate", 22), ("zvcode", 30), ("khmc", 36), ("fkfs", 20), ("fplx", 20),
             ("C_xsje", 22), ("C_sq", 22)]
    purchases = [("zvdate", 22), ("zvcode", 30), ("gysmc", 36), ("fkfs", 20), ("fplx", 20),
                 ("pjje", 22), ("sqje", 22)]
    captions = ["类别", "业务日期", "业务单号", "客户/供应商", "付款方式", "发票类型", "金额",
                "尚欠金额"]
    first = w - sum(cw for _, cw in sales)
    header = []
    x = 0.0
    for caption, cw in zip(captions, [first] + [cw for _, cw in sales]):
        header.append(text(x, 0, cw, CAPTION, caption, align="center", bold=True, frame=True))
        x += cw

    def rows(ds, kind_text, cols):
        items = [text(0, 0, first, ROW, kind_text, align="center", frame=True)]
        x = first
        for i, (field, cw) in enumerate(cols):
            money = i >= 5
            items.append(text(x, 0, cw, ROW, "{{%s.%s}}" % (ds, field),
                              align="right" if money else "left", fmt=MONEY if money else "",
                              frame=True))
            x += cw
        return items

    summary = band("summary", 20, [
        text(0, 1, 95, 6, "销售单据: {{#COUNT}}FR_DataSet_qd{{/COUNT}} 张"),
        text(95, 1, 25, 6, "销售欠款:", align="right"),
        text(120, 1, 40, 6, "{{#SUM}}FR_DataSet_qd.C_sq{{/SUM}}", fmt=MONEY, bold=True),
        text(0, 8, 95, 6, "进货单据: {{#COUNT}}FR_DataSet_qd_2{{/COUNT}} 张"),
        text(95, 8, 25, 6, "进货欠款:", align="right"),
        text(120, 8, 40, 6, "{{#SUM}}FR_DataSet_qd_2.sqje{{/SUM}}", fmt=MONEY, bold=True),
    ])
    return template("crkdzd", "出入库对帐单", [
        band("title", 24, [
            text(0, 0, w, 9, "{{zv_title}}", align="center", size=16, bold=True),
            text(0, 10, w, 7, "出入库对帐单", align="center", size=12, bold=True),
            text(w - 80, 18, 80, 5, "打印日期: {{zv_date}}", align="right", size=9),
        ]),
        band("pageHeader", CAPTION, header),
        band("detail", ROW, rows("FR_DataSet_qd", "销售", sales), dataset="FR_DataSet_qd"),
        band("detail", ROW, rows("FR_DataSet_qd_2", "进货", purchases), dataset="FR_DataSet_qd_2"),
        page_footer(w),
        summary,
    ])


# --------------------------------------------------------------------------------------------
# The 31 templates, in the chooser's order ("zjlsz" is not in the chooser)

PART = [("pjbm", "配件编码", "c"), ("pjmc", "配件名称", "n"), ("cx", "车型", "t"),
        ("cd", "产地", "t"), ("dw", "单位", "s")]
WIDTH["s"] = 10


def templates():
    out = []
    out.append(document_template("xsd", "销售单", "客户名称:", "xsdj", "xsje"))
    out.append(document_template("rkd", "入库单", "供应商:", "jhdj", "jhje"))
    # Stock lists: the query, opening stock, deletions, balance, shortage and overstock
    # windows print different columns; every variant has the quantity.
    out.append(auto_list_template("kc", "库存", sums=[("sl", "总数量", "q")]))
    out.append(stocktake_template())
    out.append(list_template("pdd_mx", "库存盘点明细", PART[:3] + [
        ("zms", "帐面数", "q"), ("zmje", "帐面金额", "m"), ("pds", "盘点数", "q"),
        ("pdje", "盘点金额", "m"), ("yks", "盈亏数", "q"), ("ykje", "盈亏金额", "m"),
        ("ck", "仓库", "t")], heading="库存盘点明细", landscape=True))
    out.append(list_template("kcth", "库存退货跟踪", [
        ("zvdate", "业务日期", "d"), ("zvcode", "业务单号", "c")] + PART[:4] + [
        ("sl", "数量", "q"), ("xsdj", "退货单价", "p"), ("xsje", "退货金额", "m"),
        ("kddj", "开单单价", "p"), ("kdje", "开单金额", "m"), ("ck", "仓库", "t")],
        heading="库存退货跟踪", landscape=True))
    out.append(list_template("kcxggz", "库存修改跟踪", [
        ("zvdate", "修改日期", "d"), ("zvtime", "修改时间", "t"), ("czy", "操作员", "t")] +
        PART + [("ck", "仓库", "t"), ("hw", "货位", "t"), ("sl", "数量", "n"),
                ("jhdj", "进货单价", "n"), ("xsdj", "销售单价", "n"),
                ("xgkcyy", "修改库存原因", "n")],
        heading="库存修改跟踪", landscape=True, sums=[]))
    # Sales and purchase lists: the history windows and the statistics print different
    # columns under the same template.
    out.append(auto_list_template("xsqd", "销售清单"))
    out.append(auto_list_template("xsqd_mx", "销售明细", sums=[
        ("sl", "总数量", "q"), ("xsje", "销售金额", "m")]))
    out.append(list_template("xsqd_jj", "急件清单", [
        ("nhrq", "业务日期", "d"), ("zvcode", "业务单号", "c"), ("gysmc", "供应商名称", "n"),
        ("pjbm", "配件编码", "c"), ("pjmc", "配件名称", "n"), ("rksl", "拿货数", "q"),
        ("sl", "数量", "q"), ("xsdj", "销售单价", "p"), ("xsje", "销售金额", "m"),
        ("jhdj", "进货单价", "p"), ("jhje", "进货金额", "m"), ("nhr", "拿货人", "t")],
        heading="急件清单", landscape=True))
    out.append(receivables_template())
    out.append(auto_list_template("jhqd", "进货清单"))
    out.append(auto_list_template("jhqd_mx", "进货明细", sums=[
        ("sl", "总数量", "q"), ("jhje", "进货金额", "m")]))
    out.append(list_template("jhqd_qk", "进货欠款清单", [
        ("zvdate", "业务日期", "d"), ("zvcode", "业务单号", "c"), ("gysmc", "供应商名称", "n"),
        ("fkfs", "付款方式", "t"), ("fplx", "发票类型", "t"), ("yfje", "应付金额", "m"),
        ("yifuje", "己付金额", "m"), ("sqje", "尚欠金额", "m")]))
    party = [("khdm", "代码", "c"), ("khmc", "名称", "n"), ("lxr", "联系人", "t"),
             ("sj", "手机", "c"), ("lxdh", "电话", "c"), ("gscz", "传真", "c"),
             ("gsdz", "地址", "n"), ("bz", "备注", "t")]
    out.append(list_template("khda", "客户档案", [
        (f, "客户" + c if f in ("khdm", "khmc") else c, k) for f, c, k in party],
        heading="客户档案", landscape=True))
    out.append(list_template("gysda", "供应商档案", [
        (f, "供应商" + c if f in ("khdm", "khmc") else c, k) for f, c, k in party],
        heading="供应商档案", landscape=True))
    out.append(list_template("jhqd_yd", "预订配件", [
        ("yd_rq", "预定日期", "d")] + PART + [
        ("sl", "预订数量", "q"), ("jhdj", "预订单价", "p"), ("jhje", "预订金额", "m"),
        ("pjbz", "预订备注", "t")]))
    out.append(list_template("pjbs", "配件报损", [
        ("bsrq", "报损日期", "d")] + PART + [
        ("bssl", "报损数", "q"), ("jhdj", "单价", "p"), ("jhje", "金额", "m"),
        ("ck", "仓库", "t"), ("czy", "操作员", "t"), ("bz", "报损原因", "t")],
        heading="配件报损", landscape=True))
    out.append(list_template("pjtc", "配件调仓", [
        ("tcrq", "调仓日期", "d")] + PART + [
        ("trsl", "调入数", "q"), ("jhdj", "单价", "p"), ("jhje", "金额", "m"),
        ("trck", "调入仓库", "t"), ("ck", "原仓库", "t"), ("czy", "操作员", "t")],
        heading="配件调仓", landscape=True))
    out.append(list_template("pjphb", "配件排行", [
        ("pjbm", "配件编码", "c"), ("pjmc", "配件名称", "n"), ("sl", "数量", "q"),
        ("xsdj", "平均售价", "p"), ("xsje", "销售金额", "m"), ("jhdj", "平均进价", "p"),
        ("jhje", "进货金额", "m"), ("lr", "利润", "m")], heading="配件排行榜"))
    out.append(list_template("khphb", "客户排行", [
        ("khmc", "客户名称", "n"), ("je", "总金额", "m")], heading="客户排行榜"))
    out.append(list_template("pjsx", "配件属性", PART + [
        ("jhdj", "参考进价", "p"), ("xsdj", "参考售价", "p"), ("cxpp", "车型品牌", "t"),
        ("pjfl", "配件分类", "t"), ("pjgg", "配件规格", "t"), ("pjbz", "配件备注", "t")],
        heading="配件属性", landscape=True, sums=[]))
    out.append(list_template("skls", "收款历史", [
        ("jkrq", "收款日期", "d"), ("jksj", "时间", "t"), ("khmc", "客户名称", "n"),
        ("C_bcjk_hj", "结款金额", "m"), ("jsfs", "付款方式", "t"), ("szzh", "收支帐户", "t"),
        ("skr", "收款人", "t"), ("zvcode", "单据号", "c")], heading="收款历史"))
    out.append(list_template("fkls", "付款历史", [
        ("jkrq", "付款日期", "d"), ("jksj", "时间", "t"), ("gysmc", "供应商名称", "n"),
        ("C_bcjk_hj", "付款金额", "m"), ("jsfs", "付款方式", "t"), ("szzh", "支出帐户", "t"),
        ("skr", "付款人", "t"), ("zvcode", "单据号", "c")], heading="付款历史"))
    out.append(list_template("szdj", "收支登记", [
        ("lb", "类别", "t"), ("rq", "日期", "d"), ("xmmc", "收支项目", "n"),
        ("srje", "收入金额", "m"), ("zcje", "支出金额", "m"), ("zffs", "支付方式", "t"),
        ("szzh", "收支帐户", "t"), ("jsr", "经办人", "t"), ("bz", "备注", "t")],
        heading="收支登记"))
    out.append(list_template("ygda", "员工档案", [
        ("ygbh", "员工编号", "c"), ("ygxm", "员工姓名", "t"), ("xb", "性别", "s"),
        ("zw", "职务", "t"), ("sj", "手机", "c"), ("lxdh", "联系电话", "c"),
        ("ssbm", "所属部门", "t"), ("rzsj", "入职时间", "d"), ("bz", "备注", "t")],
        heading="员工档案", sums=[]))
    out.append(list_template("bank", "现金银行", [
        ("mc", "帐户名称", "n"), ("qcje", "期初金额", "m"), ("zmje", "帐面余额", "m")],
        heading="现金银行"))
    out.append(reconciliation_template())
    out.append(list_template("pjxsyhb", "配件销售月汇表", [("pjmc", "配件名称", "n")] + [
        ("sl_%d" % m, "%d月" % m, "q") for m in range(1, 13)],
        heading="配件销售月汇表", landscape=True))
    out.append(list_template("zmkchzb", "帐面库存汇总表", [
        ("pjbm", "配件编码", "c"), ("pjmc", "配件名称", "n"), ("dw", "单位", "s"),
        ("rksl_s", "上月结存数", "q"), ("jhje_s", "上月结存金额", "m"),
        ("rksl_j", "本月进货数", "q"), ("jhje_j", "本月进货金额", "m"),
        ("xssl_c", "本月销售数", "q"), ("xsje_c", "本月销售金额", "m"),
        ("rksl_b", "本月结存数", "q"), ("jhje_b", "本月结存金额", "m")],
        heading="帐面库存汇总表", landscape=True))
    out.append(list_template("zjlsz", "资金流水帐", [
        ("zvdate", "业务日期", "n"), ("mc", "项目/名称", "n"), ("fkfs", "付款方式", "t"),
        ("je", "金额", "p")], heading="资金流水帐", sums=[]))
    return out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "resources", "templates")
    os.makedirs(folder, exist_ok=True)
    items = templates()
    names = [t["name"] for t in items]
    if len(names) != 31 or len(set(names)) != 31:
        sys.exit("expected 31 distinct templates, got %d" % len(set(names)))
    for t in items:
        path = os.path.join(folder, t["name"] + ".json")
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(json.dumps(tidy(t), ensure_ascii=False, indent=2, sort_keys=True))
            f.write("\n")
    print("%d templates written to %s" % (len(items), os.path.normpath(folder)), file=sys.stderr)


if __name__ == "__main__":
    main()
