/*
 * Runs database-free helper functions over tables of cases and fixed values. Qt Test calls a _data
 * function first, then runs the function with the same base name once per row, so the column names
 * and types set in one must match the QFETCH lines in the other. The pinyin tests go in by byte
 * pair and by decoded text, and require both ways to agree. The message tests put a
 * RecordingMessageHook on the stack: while it lives it answers the boxes and records them, and its
 * destruction brings back the hook before it.
 */
#include "Capitals.h"
#include "ColumnIndex.h"
#include "Messages.h"
#include "Pinyin.h"
#include "RecordingMessageHook.h"
#include "Rights.h"
#include "Weekday.h"

#include <QFile>
#include <QStringDecoder>
#include <QTest>

// The helpers every window uses that need no database: pinyin initials, amounts in capitals,
// the coded message box, weekday names, right checks and column positions.
class TestHelpers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pinyinInitialOf_data();
    void pinyinInitialOf();
    void pinyinInitials_data();
    void pinyinInitials();
    void pinyinSecondLevelTable();
    void amountInCapitals_data();
    void amountInCapitals();
    void amountInCapitalsOutOfRange();
    void showMessage_data();
    void showMessage();
    void showMessageWithoutHook();
    void inputBox();
    void weekdayName_data();
    void weekdayName();
    void rightHeld_data();
    void rightHeld();
    void columnIndex();
};

// Rows "b1b2 letter" in hex, "-" for none: the first and last second byte of every range of
// the first-level table, second bytes outside A1-FE, the rows that take any second byte, and the
// first bytes outside the table.
// clang-format off
static const char *const kInitialCases[] = {
    "B0A1 A", "B0C4 A", "B0C5 B", "B0FE B", "B0A0 -", "B0FF -", "B040 -",
    "B1A1 B", "B1FE B", "B140 B", "B1FF B",
    "B2A1 B", "B2C0 B", "B2C1 C", "B2CD C", "B2CE S", "B2CF C", "B2FE C", "B2A0 -",
    "B340 C", "B3A1 C", "B3FE C",
    "B4A1 C", "B4ED C", "B4EE D", "B4FE D",
    "B5A1 D", "B580 D",
    "B6A1 D", "B6E9 D", "B6EA E", "B6FE E",
    "B7A1 E", "B7A2 F", "B7FE F", "B740 -",
    "B8A1 F", "B8C0 F", "B8C1 G", "B8FE G",
    "B9A1 G", "B9FD G", "B9FE H",
    "BAA1 H", "BA50 H",
    "BBA1 H", "BBF6 H", "BBF7 J", "BBFE J",
    "BCA1 J", "BDA1 J", "BEFE J", "BE40 J",
    "BFA1 J", "BFA5 J", "BFA6 K", "BFFE K",
    "C0A1 K", "C0AB K", "C0AC L", "C0FE L",
    "C1A1 L", "C140 L",
    "C2A1 L", "C2E7 L", "C2E8 M", "C2FE M",
    "C3A1 M",
    "C4A1 M", "C4C2 M", "C4C3 N", "C4FE N",
    "C5A1 N", "C5B5 N", "C5B6 O", "C5BD O", "C5BE P", "C5FE P",
    "C6A1 P", "C6D9 P", "C6DA Q", "C6FE Q",
    "C7A1 Q",
    "C8A1 Q", "C8BA Q", "C8BB R", "C8F5 R", "C8F6 S", "C8FE S",
    "C9A1 S", "CAFE S",
    "CBA1 S", "CBF9 S", "CBFA T", "CBFE T",
    "CCA1 T",
    "CDA1 T", "CDD9 T", "CDDA W", "CDFE W",
    "CEA1 W", "CEF3 W", "CEF4 X", "CEFE X",
    "CFA1 X", "D0FE X",
    "D1A1 X", "D1B8 X", "D1B9 Y", "D1FE Y",
    "D2A1 Y", "D3FE Y",
    "D4A1 Y", "D4D0 Y", "D4D1 Z", "D4FE Z",
    "D5A1 Z", "D7F9 Z", "D740 Z",
    // Second level: first and last entries of the first and last rows.
    "D8A1 C", "D8A2 J", "D8FE G", "D8A0 -", "D840 -", "D8FF -",
    "F7A1 A", "F7FE Z",
    // Outside the table.
    "A1A1 -", "AFA1 -", "F8A1 -", "FEFE -", "8140 -",
};
// clang-format on

void TestHelpers::pinyinInitialOf_data()
{
    QTest::addColumn<int>("b1");
    QTest::addColumn<int>("b2");
    QTest::addColumn<QString>("expected");
    for (const char *row : kInitialCases) {
        const QString text = QString::fromLatin1(row);
        // The case text is cut by position: "B0A1 A" gives 0xB0, 0xA1 and, from index 5, the
        // letter A. A case must therefore keep four hex digits, one space and one character.
        const int b1 = text.mid(0, 2).toInt(nullptr, 16);
        const int b2 = text.mid(2, 2).toInt(nullptr, 16);
        const QString letter = text.mid(5);
        // The case text also serves as the row name, so a failure shows the byte pair directly.
        // The "-" marker becomes an empty string, which is how the test function writes "no
        // initial".
        QTest::newRow(row) << b1 << b2 << (letter == u"-" ? QString() : letter);
    }
}

void TestHelpers::pinyinInitialOf()
{
    QFETCH(int, b1);
    QFETCH(int, b2);
    QFETCH(QString, expected);
    // The result is optional. An absent letter is turned into an empty string so that one
    // comparison covers both outcomes.
    const auto letter = pinyin_initial_of(uchar(b1), uchar(b2));
    QCOMPARE(letter ? QString(*letter) : QString(), expected);

    // Where the two bytes are a GBK character, the text walk gives the same initial for it.
    QByteArray bytes;
    bytes.append(char(b1)).append(char(b2));
    QStringDecoder gbk("GBK");
    const QString character = gbk.decode(bytes);
    // First bytes below A0 are left out because the two functions differ there by design: for 8140
    // the byte lookup has no initial, while the text walk keeps the character itself. Pairs that
    // do not decode to exactly one character cannot be walked as text, so only the byte lookup is
    // checked for them.
    if (!gbk.hasError() && character.size() == 1 && b1 >= 0xA0)
        QCOMPARE(pinyin_initials(character), expected);
}

void TestHelpers::pinyinInitials_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // clang-format off
    QTest::newRow("latin and chinese") << "ABC汽配" << "ABCQP";
    // 参 is the one exception inside a run of C: its neighbours B2CD and B2CF give C, B2CE gives S.
    QTest::newRow("B2CE is S") << "参" << "S";
    // Latin letters pass through with their case unchanged, while the initials made from Chinese
    // characters are capitals: 刹, 车, 片 give S, C, P.
    QTest::newRow("case kept") << "abC刹车片" << "abCSCP";
    QTest::newRow("digits punctuation") << "1-2, (x)/y_%." << "1-2, (x)/y_%.";
    QTest::newRow("second level") << "亍丌" << "CJ";
    // Unlike the ASCII punctuation two rows above, which is kept, full-width marks are dropped
    // from the result.
    QTest::newRow("full-width punctuation has none") << "前（左）、后" << "QZH";
    QTest::newRow("GBK symbols below B0 have none") << "é①α" << "";
    QTest::newRow("empty") << "" << "";
    // Characters whose GBK form starts below A0 stay as they are; 仭 (81A1) has a second byte that
    // looks like a first byte, and the characters after it still come out right.
    QTest::newRow("GBK extension kept") << "丂仭车" << "丂仭C";
    QTest::newRow("euro kept") << "€5" << "€5";
    // Characters GBK cannot encode stay as they are, and do not disturb the rest.
    QTest::newRow("outside GBK kept") << "刹😀车" << "S😀C";
    // This ideograph takes two UTF-16 units in a QString, so the walk has to keep both halves
    // together to return it unchanged.
    QTest::newRow("ideograph outside GBK kept") << "𠀀车" << "𠀀C";
    // clang-format on
}

void TestHelpers::pinyinInitials()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(pinyin_initials(text), expected);
}

void TestHelpers::pinyinSecondLevelTable()
{
    // Every character of the second level gets its initial from the table row of its first
    // byte: the whole table is walked once through real characters.
    QFile f(QStringLiteral(":/data/pinyin_level2.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
    // Trimming removes a final line break, which would otherwise make split() return an extra
    // empty row and fail the count of 32.
    const QList<QByteArray> rows = f.readAll().trimmed().split('\n');
    QCOMPARE(rows.size(), 32);
    QCOMPARE(rows.first(),
             QByteArray("CJWGNSPGCGNESYPBTYYZDXYKYGTDJNMJQMBSGZSCYJSYYZPGKBZGYCYWYKGKLJ"
                        "SWKPJQHYZWDDZLSGMRYPYWWCCKZNKYDG"));
    int checked = 0;
    for (int r = 0; r < rows.size(); ++r) {
        QCOMPARE(rows.at(r).size(), 94);
        for (int c = 0; c < 94; ++c) {
            // Row and column map straight to bytes: 32 rows cover first bytes D8 to F7, and 94
            // columns cover second bytes A1 to FE. Row 0, column 1 is D8A2, whose letter is J.
            const uchar b1 = uchar(0xD8 + r);
            const uchar b2 = uchar(0xA1 + c);
            const auto letter = pinyin_initial_of(b1, b2);
            QVERIFY(letter.has_value());
            QCOMPARE(letter->toLatin1(), rows.at(r).at(c));
            QByteArray bytes;
            bytes.append(char(b1)).append(char(b2));
            QStringDecoder gbk("GBK");
            const QString character = gbk.decode(bytes);
            // Only the comparison through text is skipped here; the byte lookup for this pair has
            // already been checked.
            if (gbk.hasError() || character.size() != 1)
                continue; // unassigned in GB2312
            QCOMPARE(pinyin_initials(character), QString(*letter));
            ++checked;
        }
    }
    // There are 32 * 94 = 3008 pairs, so at most 7 may be skipped. Without this bound, a decoder
    // that failed on everything would skip all text comparisons and the test would still pass.
    QVERIFY(checked > 3000);
}

void TestHelpers::amountInCapitals_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("expected");
    // clang-format off
    QTest::newRow("1") << 1.0 << "壹圆整";
    // 整 closes an amount that has no cents digit, whether it ends in 圆 or in 角.
    QTest::newRow("1.5") << 1.5 << "壹圆伍角整";
    // The empty tenths place is written as 零 between 圆 and the cents. With nothing before it, as
    // in 0.05, that 零 is left out.
    QTest::newRow("1.05") << 1.05 << "壹圆零伍分";
    QTest::newRow("0.05") << 0.05 << "伍分";
    QTest::newRow("0.5") << 0.5 << "伍角整";
    QTest::newRow("0.55") << 0.55 << "伍角伍分";
    QTest::newRow("10") << 10.0 << "壹拾圆整";
    QTest::newRow("-10") << -10.0 << "-壹拾圆整";
    // A run of zeros gives a single 零: the three zeros in 10001 are read once.
    QTest::newRow("10001") << 10001.0 << "壹万零壹圆整";
    QTest::newRow("100010") << 100010.0 << "壹拾万零壹拾圆整";
    QTest::newRow("1010000") << 1010000.0 << "壹佰零壹万圆整";
    // The digits are read in groups of four, and an empty group loses its unit as well:
    // 1|0000|0000 has no 万.
    QTest::newRow("100000000") << 100000000.0 << "壹亿圆整";
    QTest::newRow("100000001") << 100000001.0 << "壹亿零壹圆整";
    QTest::newRow("10.05") << 10.05 << "壹拾圆零伍分";
    QTest::newRow("1234567.89") << 1234567.89 << "壹佰贰拾叁万肆仟伍佰陆拾柒圆捌角玖分";
    // The longest accepted length. The part before 亿 has five digits and carries its own 万:
    // 98765|4321|0123, with the leading zero of the last group read as 零.
    QTest::newRow("13 digits") << 9876543210123.0 << "玖万捌仟柒佰陆拾伍亿肆仟叁佰贰拾壹万零壹佰贰拾叁圆整";
    QTest::newRow("0") << 0.0 << "零";
    // The sign is dropped once the rounded amount is zero, so no "-零" appears.
    QTest::newRow("rounds to 0") << -0.004 << "零";
    // The nearest double to 2.675 lies slightly below it, so rounding the stored binary value
    // exactly would give 2.67. The expected 2.68 requires rounding that treats the amount as the
    // decimal that was typed.
    QTest::newRow("rounds half up") << 2.675 << "贰圆陆角捌分";
    QTest::newRow("negative cents") << -0.05 << "-伍分";
    // clang-format on
}

void TestHelpers::amountInCapitals()
{
    QFETCH(double, amount);
    QFETCH(QString, expected);
    const auto text = amount_in_capitals(amount);
    // The result is checked before it is dereferenced, and a failure prints the helper's own error
    // text.
    QVERIFY2(text.ok(), qPrintable(text.error()));
    QCOMPARE(*text, expected);
}

void TestHelpers::amountInCapitalsOutOfRange()
{
    // 10000000000000 has 14 digits, one more than the longest amount accepted above. The negative
    // value shows that the limit applies to the size without the sign; infinity and NaN must also
    // be refused with an error text.
    for (const double amount : {10000000000000.0, -12345678901234.5, qInf(), qQNaN()}) {
        const auto text = amount_in_capitals(amount);
        QVERIFY2(!text.ok(), qPrintable(QString::number(amount)));
        QVERIFY(!text.error().isEmpty());
    }
}

void TestHelpers::showMessage_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    QTest::addColumn<bool>("confirmation");
    // In the rows below, kind 1, 2 and 3 select these first three icons, and other values, such as
    // "9" or an empty string, fall to the question icon. Mode "2" makes a confirmation; "1" and
    // the empty mode make a notice.
    const int info = int(MessageIcon::Information);
    const int warn = int(MessageIcon::Warning);
    const int error = int(MessageIcon::Error);
    const int question = int(MessageIcon::Question);
    // clang-format off
    QTest::newRow("notice 1") << "1" << "1" << "1" << "数据保存成功！" << info << false;
    QTest::newRow("notice 2") << "2" << "2" << "1" << "数据修改成功！" << warn << false;
    QTest::newRow("notice 3") << "3" << "3" << "" << "不能为空！" << error << false;
    // Message and kind are independent: message 0 picks a stored text while kind 9 picks the icon.
    QTest::newRow("notice 0") << "0" << "9" << "1"
                              << "数据保存失败,请检查您是否输入了非法字符如:单引号 ' 等！" << question
                              << false;
    QTest::newRow("notice text") << "【客户名称】不能为空！" << "1" << "1" << "【客户名称】不能为空！"
                                 << info << false;
    QTest::newRow("confirm 1") << "1" << "1" << "2" << "您确定要删除此条记录吗？" << info << true;
    QTest::newRow("confirm 2") << "2" << "2" << "2" << "确认删除记录  是-删除  否-不删除" << warn
                               << true;
    QTest::newRow("confirm 3") << "3" << "3" << "2" << "您确认删除所有记录吗？" << error << true;
    // The code 0 stands for a text only in notices. In a confirmation it is shown as it is.
    QTest::newRow("confirm 0 is plain text") << "0" << "" << "2" << "0" << question << true;
    QTest::newRow("confirm text") << "您是否确认删除所选中的配件！" << "1" << "2"
                                  << "您是否确认删除所选中的配件！" << info << true;
    // clang-format on
}

void TestHelpers::showMessage()
{
    QFETCH(QString, message);
    QFETCH(QString, kind);
    QFETCH(QString, mode);
    QFETCH(QString, text);
    QFETCH(int, icon);
    QFETCH(bool, confirmation);

    // Both branches below must call show_message exactly twice, since the count of recorded boxes
    // is checked afterwards.
    RecordingMessageHook hook;
    if (confirmation) {
        // No, then Yes: only Yes gives true.
        QVERIFY(!show_message(message, kind, mode));
        // The answer is registered under the resolved text, not under the code passed to
        // show_message.
        hook.answer(text, true);
        QVERIFY(show_message(message, kind, mode));
    } else {
        QVERIFY(show_message(message, kind, mode));
        // A notice returns what the hook says, so its result is true by default and false after
        // this call.
        hook.setNoticeResult(false);
        QVERIFY(!show_message(message, kind, mode));
    }
    QCOMPARE(hook.boxes().size(), 2);
    for (const auto &box : hook.boxes()) {
        QCOMPARE(box.type, confirmation ? RecordingMessageHook::Box::Confirm
                                        : RecordingMessageHook::Box::Notice);
        QCOMPARE(box.caption, QStringLiteral("Zorvane软件"));
        QCOMPARE(box.text, text);
        QCOMPARE(int(box.icon), icon);
    }
}

void TestHelpers::showMessageWithoutHook()
{
    // Holds only if no earlier test has left a hook installed. The calls that follow must then
    // return fixed results: true for a notice, false for a confirmation, no value for an input
    // box.
    QVERIFY(messageHook() == nullptr);
    QVERIFY(show_message(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")));
    QVERIFY(!show_message(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2")));
    QVERIFY(!input_box(QStringLiteral("配件查询"), QStringLiteral("请输入配件简码：")).has_value());

    // A scoped hook puts the previous one back.
    {
        RecordingMessageHook outer;
        {
            RecordingMessageHook inner;
            QCOMPARE(messageHook(), &inner);
        }
        QCOMPARE(messageHook(), &outer);
    }
    QVERIFY(messageHook() == nullptr);
}

void TestHelpers::inputBox()
{
    RecordingMessageHook hook;
    // The reply is tied to the prompt text, so the second input box below, with another prompt,
    // gets none and counts as cancelled.
    hook.input(QStringLiteral("请输入查看成本价密码："), QStringLiteral("secret"));
    const auto typed =
        input_box(QStringLiteral("密码验证"), QStringLiteral("请输入查看成本价密码："), true);
    QCOMPARE(typed.value_or(QString()), QStringLiteral("secret"));
    // Unanswered: cancelled. Without a title the program's name is the title.
    QVERIFY(!input_box(QString(), QStringLiteral("请输入配件简码：")).has_value());
    // A cancelled box is recorded too.
    QCOMPARE(hook.boxes().size(), 2);
    QCOMPARE(hook.boxes().at(0).caption, QStringLiteral("密码验证"));
    QVERIFY(hook.boxes().at(0).masked);
    QCOMPARE(hook.boxes().at(1).caption, QStringLiteral("Zorvane软件"));
    QVERIFY(!hook.boxes().at(1).masked);
}

void TestHelpers::weekdayName_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");
    // clang-format off
    QTest::newRow("sunday") << QDate(2024, 3, 3) << "星期天";
    QTest::newRow("monday") << QDate(2024, 3, 4) << "星期一";
    QTest::newRow("wednesday") << QDate(2024, 3, 6) << "星期三";
    QTest::newRow("saturday") << QDate(2024, 3, 9) << "星期六";
    // A default-constructed QDate is invalid and must give an empty name.
    QTest::newRow("invalid") << QDate() << "";
    // clang-format on
}

void TestHelpers::weekdayName()
{
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    QCOMPARE(weekday_name(date), expected);
}

void TestHelpers::rightHeld_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("held");
    // clang-format off
    QTest::newRow("held") << "*zv1**zv2*" << "zv2" << true;
    // A code counts only between its own asterisks, so a plain search for "zv1" would wrongly
    // match inside "*zv10*".
    QTest::newRow("zv10 does not hold zv1") << "*zv10*" << "zv1" << false;
    QTest::newRow("zv1 among others") << "*zv10**zv1*" << "zv1" << true;
    QTest::newRow("case ignored") << "*ZV3*" << "zv3" << true;
    QTest::newRow("case ignored 2") << "*zv3*" << "ZV3" << true;
    QTest::newRow("without asterisks") << "zv1" << "zv1" << false;
    QTest::newRow("empty rights") << "" << "zv1" << false;
    // The two adjoining asterisks in these rights would match an empty code wrapped in asterisks,
    // so an empty code has to be refused separately.
    QTest::newRow("empty code") << "*zv1**zv2*" << "" << false;
    // clang-format on
}

void TestHelpers::rightHeld()
{
    QFETCH(QString, rights);
    QFETCH(QString, code);
    QFETCH(bool, held);
    QCOMPARE(right_held(rights, code), held);
}

void TestHelpers::columnIndex()
{
    // JHDJ and jhdj differ only in case. The lookup ignores case and takes the first match, so
    // "jhdj" gives 1 although index 3 matches exactly. An absent name, or an empty list, gives -1.
    const QStringList fields{QStringLiteral("pjbm"), QStringLiteral("JHDJ"), QStringLiteral("jhje"),
                             QStringLiteral("jhdj")};
    QCOMPARE(column_index(fields, QStringLiteral("pjbm")), 0);
    QCOMPARE(column_index(fields, QStringLiteral("jhdj")), 1);
    QCOMPARE(column_index(fields, QStringLiteral("JhJe")), 2);
    QCOMPARE(column_index(fields, QStringLiteral("xsdj")), -1);
    QCOMPARE(column_index({}, QStringLiteral("pjbm")), -1);
}

// Only a QCoreApplication is created, so a test in this class must not open a real widget.
QTEST_GUILESS_MAIN(TestHelpers)
#include "tst_helpers.moc"
