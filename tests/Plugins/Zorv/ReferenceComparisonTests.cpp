// The signal path computes coefficients only when their inputs change, shares them
// between the left and right filters and designs runs of swept frequencies in vectors.
// These tests run the same material through a plain per-sample implementation (every
// setting applied and every section recalculated on every sample, with the library's
// sine and cosine) and require every output sample within 1e-6 of it (about -120 dBFS),
// and the same bits for as long as no setting has been swept (the envelope, the detector,
// the routing and the filtering of fixed settings are exact; only the design of swept
// coefficients differs in the last places).
#include "SignalPathTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace zorv::test;

namespace
{
namespace plain
{
// One second-order filter with its settings, coefficients and history together. calculate leaves
// the history alone, so a setting can change in the middle of a signal without a restart.
struct Section
{
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double y1 = 0, y2 = 0, x1 = 0, x2 = 0;
    int type = 0;
    double frequency = 1000, sampleRate = 44100, q = 0.701, gainDb = 2;
    bool useBandwidth = false;

    // Turns the settings into coefficients. The results are compared bit for bit with the
    // processor's, so even a mathematically neutral rearrangement of these expressions can make
    // the comparison fail in the last place.
    void calculate()
    {
        const double pi = 3.141592653589793;
        // Keeps the design below half the sample rate: 20000 Hz at a rate of 22050 is designed at
        // 10804.5 Hz. The frequency member keeps the 20000, which is the value expectSameSection
        // compares.
        const auto f = std::min (frequency, 0.49 * sampleRate);
        const auto w0 = 2.0 * pi * f / sampleRate;
        const auto sn = std::sin (w0), cs = std::cos (w0);
        const auto alpha = useBandwidth ? sn * std::sinh (std::log (2.0) / 2.0 * q * w0 / sn) : sn / (2.0 * q);
        // This denominator serves types 0 to 5; types 6 to 8 replace it with one that depends on
        // the gain.
        double nb0 = 0, nb1 = 0, nb2 = 0, na0 = 1 + alpha, na1 = -2.0 * cs, na2 = 1 - alpha;
        // The square root of the linear gain, since the peak and shelf formulas apply it twice: 12
        // dB gives about 1.995, and its square is the full gain of about 3.98.
        const auto A = std::pow (10.0, gainDb / 40.0);
        const auto t = std::sqrt (A) * sn / q;

        switch (type)
        {
            case 0: nb0 = (1 - cs) / 2; nb1 = 1 - cs; nb2 = (1 - cs) / 2; break;
            case 1: nb0 = (1 + cs) / 2; nb1 = -(1 + cs); nb2 = (1 + cs) / 2; break;
            // Types 2 and 3 are both band passes. With sn / 2 the gain at the centre equals q,
            // with alpha it is 1 whatever the q.
            case 2: nb0 = sn / 2; nb1 = 0; nb2 = -sn / 2; break;
            case 3: nb0 = alpha; nb1 = 0; nb2 = -alpha; break;
            case 4: nb0 = 1; nb1 = -2 * cs; nb2 = 1; break;
            // An all-pass: the numerator is the denominator in reverse order, so the level stays
            // the same and the phase changes.
            case 5: nb0 = 1 - alpha; nb1 = -2 * cs; nb2 = 1 + alpha; break;
            case 6:
                nb0 = 1 + alpha * A; nb1 = -2 * cs; nb2 = 1 - alpha * A;
                na0 = 1 + alpha / A; na1 = -2 * cs; na2 = 1 - alpha / A;
                break;
            case 7:
                nb0 = A * ((A + 1) - (A - 1) * cs + t);
                nb1 = 2 * A * ((A - 1) - (A + 1) * cs);
                nb2 = A * ((A + 1) - (A - 1) * cs - t);
                na0 = (A + 1) + (A - 1) * cs + t;
                na1 = -2 * ((A - 1) + (A + 1) * cs);
                na2 = (A + 1) + (A - 1) * cs - t;
                break;
            case 8:
                nb0 = A * ((A + 1) + (A - 1) * cs + t);
                nb1 = -2 * A * ((A - 1) + (A + 1) * cs);
                nb2 = A * ((A + 1) + (A - 1) * cs - t);
                na0 = (A + 1) - (A - 1) * cs + t;
                na1 = 2 * ((A - 1) - (A + 1) * cs);
                na2 = (A + 1) - (A - 1) * cs - t;
                break;
            default: break;
        }

        // Scales the set so that the coefficient of the current output is 1, which is why process
        // needs no division.
        b0 = nb0 / na0; b1 = nb1 / na0; b2 = nb2 / na0; a1 = na1 / na0; a2 = na2 / na0;
    }

    double process (double x)
    {
        const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // A NaN or infinity kept in y1 would come back in the outputs that follow. The bad value
        // is returned as it is, but the history is cleared and x is not stored, so the next finite
        // sample starts from silence.
        if (! std::isfinite (y))
        {
            x1 = x2 = y1 = y2 = 0;
            return y;
        }
        // The older value has to move along before the newer one overwrites it.
        x2 = x1; x1 = x; y2 = y1; y1 = y;
        return y;
    }
};

// design holds the settings as the user gave them, while the two sections hold what is derived
// from them and do the filtering. A section's q and gain can therefore differ from design's.
struct Cascade
{
    Section sections[2], design;
    double sampleRate = 44100;

    // Low pass, high pass, band pass and notch run through both sections; the other types use the
    // first one alone.
    bool fourthOrder() const { return design.type == 0 || design.type == 1 || design.type == 3 || design.type == 4; }

    // Gives the same settings to all three sections, then lets setQ and setGain divide them
    // between the two that filter. The histories are kept, also when this is called from setType.
    void prepare (double sr, int type, double f, double q, double g)
    {
        for (auto* s : { &design, &sections[0], &sections[1] })
        {
            s->sampleRate = sr; s->frequency = f; s->q = q; s->gainDb = g; s->type = type; s->useBandwidth = false;
            s->calculate();
        }
        sampleRate = sr;
        setQ (q);
        setGain (g);
    }

    void setFrequency (double f)
    {
        for (auto* s : { &design, &sections[0], &sections[1] })
        {
            s->frequency = f;
            s->calculate();
        }
    }

    // Splits one q over two sections so that their product stays q. With q = 1 the angle theta is
    // 30 degrees, giving 1 / (2 cos 15) = 0.518 and 1 / (2 cos 75) = 1.932.
    void setQ (double q)
    {
        const double pi = 3.141592653589793;
        design.q = q;
        design.calculate();
        auto q0 = q, q1 = q;
        if (fourthOrder())
        {
            // Below 0.5 the acos in the other branch would get an argument above 1. Here one
            // section stays at 0.7071 and the other takes the rest: 0.1 gives 0.1414. Both
            // branches give 0.7071 twice at q = 0.5, so there is no jump.
            if (q < 0.5)
            {
                q0 = 0.7071067811865476;
                q1 = std::sqrt (2.0) * q;
            }
            else
            {
                const auto theta = 0.5 * (std::acos (1.0 / (2.0 * q)) * 180.0 / pi);
                q0 = 1.0 / (2.0 * std::cos ((45.0 - theta) * pi / 180.0));
                q1 = 1.0 / (2.0 * std::cos ((45.0 + theta) * pi / 180.0));
            }
        }
        sections[0].q = q0; sections[0].calculate();
        sections[1].q = q1; sections[1].calculate();
    }

    void setGain (double g)
    {
        design.gainDb = g;
        design.calculate();
        for (auto& s : sections)
        {
            // Two sections in series add their decibels, so each takes half. The fourth-order
            // types do not use the gain in their coefficients, but the stored value is still
            // compared at the end of a run.
            s.gainDb = fourthOrder() ? g * 0.5 : g;
            s.calculate();
        }
    }

    // Everything is set again because the split depends on the type: a q of 1 is used as it is by
    // a peak but becomes 0.518 and 1.932 for a low pass.
    void setType (int type) { prepare (sampleRate, type, design.frequency, design.q, design.gainDb); }

    double process (double x)
    {
        const auto y = sections[0].process (x);
        return fourthOrder() ? sections[1].process (y) : y;
    }
};

// Maps the order of the type parameter to the section's type numbers: choice 3, the peak, gives 6.
// A rounded choice outside 0 to 6 gives 0, the low pass.
int typeFromChoice (float v)
{
    const int types[] = { 1, 7, 3, 6, 4, 8, 0 };
    const auto i = juce::roundToInt (v);
    return i >= 0 && i < 7 ? types[i] : 0;
}

/** The dynamic equaliser written out sample by sample, with nothing cached or shared. */
struct Equaliser
{
    // base keeps the user's settings and filters no audio; left and right start from them and get
    // the sweep. The modulator filters the detector's signal, and the preview pair keeps histories
    // of its own.
    Cascade left, right, base, modulator, previewLeft, previewRight;
    tarsik::EnvelopeFollower follower;
    // These two settings and the two switches below are copied once by runScenario, and
    // parameterChanged does not update them. A scenario must therefore not list them among its
    // later changes.
    float makeupDb = 0;
    bool sidechainOn = false, modFilterOn = false;
    int destination = 0, midSide = 2;

    // Ends a sweep by putting the user's frequency, gain and q back into the channel filters. The
    // type is not touched.
    void sync()
    {
        for (auto* c : { &left, &right })
        {
            c->setFrequency (base.design.frequency);
            c->setGain (base.design.gainDb);
            c->setQ (base.design.q);
        }
    }

    void parameterChanged (const juce::String& id, float v)
    {
        if (id == ParameterIds::frequency)
        {
            base.setFrequency (v);
            // The setting that is the current destination belongs to the envelope: base takes the
            // new value, and the channel filters follow in process.
            if (destination != 0) { left.setFrequency (v); right.setFrequency (v); }
        }
        else if (id == ParameterIds::q)
        {
            base.setQ (v);
            if (destination != 1) { left.setQ (v); right.setQ (v); }
        }
        else if (id == ParameterIds::gain)
        {
            base.setGain (v);
            if (destination != 2) { left.setGain (v); right.setGain (v); }
        }
        else if (id == ParameterIds::type)
        {
            // setType rebuilds a cascade from its own settings, so the swept value has to be
            // replaced by the user's first.
            sync();
            for (auto* c : { &left, &right, &base })
                c->setType (typeFromChoice (v));
        }
        else if (id == ParameterIds::moddestination)
        {
            // Without this step the old destination would stay at the last value the envelope gave
            // it, because process writes only the new one from here on.
            sync();
            destination = juce::roundToInt (v);
        }
        else if (id == ParameterIds::midside)
        {
            sync();
            midSide = juce::roundToInt (v);
        }
    }

    /** Returns true when the block swept a setting of the left and right filters. */
    bool process (DynamicEqAudioProcessor& p, float* l, float* r, const float* sc, int n)
    {
        auto swept = false;
        // Read once per block, as are the settings below. The parameter is a percentage, so 50
        // becomes 0.5.
        const auto fraction = rawParameter (p, ParameterIds::modminimum) / 100.0f;
        const auto inverse = juce::roundToInt (rawParameter (p, ParameterIds::inverse)) != 0;
        const auto out = juce::Decibels::decibelsToGain (rawParameter (p, ParameterIds::output));
        const auto preview = juce::roundToInt (rawParameter (p, ParameterIds::modpreview)) != 0;
        // Filters in double precision and returns to float after each cascade. The rounding at
        // this point is part of the result that has to match bit for bit.
        auto filter = [] (Cascade& c, float x) { return (float) c.process ((double) x); };

        for (int i = 0; i < n; ++i)
        {
            const auto g = juce::Decibels::decibelsToGain (makeupDb);

            // Preview plays the signal that feeds the detector instead of the filtered one. The
            // follower and the channel filters stand still meanwhile, and the output gain is not
            // applied.
            if (preview)
            {
                const auto sl = sidechainOn && sc != nullptr ? sc[i] : l[i];
                l[i] = (modFilterOn ? filter (previewLeft, sl) : sl) * g;
                if (r != nullptr)
                {
                    const auto sr = sidechainOn && sc != nullptr ? sc[i] : r[i];
                    r[i] = (modFilterOn ? filter (previewRight, sr) : sr) * g;
                }
                continue;
            }

            // With the sidechain on but no bus the detector hears silence, whereas preview falls
            // back to the main input. Without the sidechain the louder channel wins with its sign:
            // -0.5 and 0.3 give -0.5, and a tie takes the right one.
            float x = sidechainOn ? (sc != nullptr ? sc[i] : 0.0f)
                    : r == nullptr ? l[i]
                    : (std::abs (l[i]) > std::abs (r[i]) ? l[i] : r[i]);
            if (modFilterOn)
                x = filter (modulator, x);
            x = x * g;
            auto env = (float) follower.process (x);
            // Turns the envelope round and bends it: 0 becomes 1, 0.5 becomes 0.125 and 1 becomes
            // 0.
            if (inverse)
                env = (1.0f - env) * (1.0f - env) * (1.0f - env);

            if (destination == 0)
            {
                const auto b = (float) base.design.frequency;
                // The lower end of the sweep. A base of 1000 Hz and a fraction of 0.5 give 490,
                // and an envelope of 0.5 then gives 490 + 510 * 0.5 = 745 Hz.
                const auto m = (b - 20.0f) * fraction;
                // A fraction of 1 needs its own case: for 1000 Hz the formula would start at 980.
                // Taking the base value directly also avoids the rounding to float, and the block
                // does not count as swept.
                const auto v = fraction == 1.0f ? base.design.frequency : (double) juce::jlimit (20.0f, 20000.0f, m + (b - m) * env);
                left.setFrequency (v);
                right.setFrequency (v);
                swept = swept || fraction != 1.0f;
            }
            else if (destination == 1)
            {
                const auto b = (float) base.design.q;
                const auto m = (b - 0.1f) * fraction;
                const auto v = fraction == 1.0f ? base.design.q : (double) juce::jlimit (0.1f, 15.0f, m + (b - m) * env);
                left.setQ (v);
                right.setQ (v);
                swept = swept || fraction != 1.0f;
            }
            else if (destination == 2)
            {
                // Works on the size of the gain and restores the sign afterwards, so that cuts and
                // boosts sweep alike. With -9 dB, a fraction of 0.5 and an envelope of 0.5, it
                // gives 4.5 + 4.5 * 0.5 = 6.75, applied as -6.75 dB.
                const auto b = std::abs ((float) base.design.gainDb);
                const auto m = b * fraction;
                auto v = juce::jlimit (0.0f, 18.0f, m + (b - m) * env);
                if (base.design.gainDb < 0)
                    v = -v;
                const auto applied = fraction == 1.0f ? base.design.gainDb : (double) v;
                left.setGain (applied);
                right.setGain (applied);
                swept = swept || fraction != 1.0f;
            }

            if (r == nullptr || midSide < 0 || midSide > 4)
            {
                l[i] = filter (left, l[i]) * out;
            }
            else if (midSide == 2)
            {
                l[i] = filter (left, l[i]) * out;
                r[i] = filter (right, r[i]) * out;
            }
            else if (midSide == 3)
            {
                l[i] = filter (left, l[i]) * out;
            }
            else if (midSide == 4)
            {
                r[i] = filter (right, r[i]) * out;
            }
            else
            {
                // With 0.8 and 0.2 the mid is 0.5 and the side 0.3, and their sum and difference
                // restore both channels. Only the selected part gets the filter and the output
                // gain, and both modes use the left filter.
                auto mid = (l[i] + r[i]) * 0.5f, side = (l[i] - r[i]) * 0.5f;
                if (midSide == 0)
                    mid = filter (left, mid) * out;
                else
                    side = filter (left, side) * out;
                l[i] = mid + side;
                r[i] = mid - side;
            }
        }

        return swept;
    }
};
} // namespace plain

// The scenarios of the second test are written as positional lists, so changing the order of the
// first five members changes their meaning.
struct Scenario
{
    double sampleRate = 48000;
    int channels = 2;
    bool sidechainBus = true;
    std::vector<std::pair<const char*, float>> parameters;
    std::vector<std::pair<const char*, float>> laterChanges; // one per block, from the third block on
    int blockSize = 0;          // 0: random sizes from 1 to 1100
    bool nonFiniteBurst = false; // NaN and infinities in every channel at a few places
    // Enough for the later changes with random sizes: 12000 samples in blocks of at most 1100 make
    // at least 11 blocks, which leaves nine after the first two.
    int numSamples = 12000;
};

/** Largest difference from the reference seen so far, kept in each test's record. */
double worstDifference = 0.0;

void recordLargestDifference()
{
    ::testing::Test::RecordProperty ("largestDifference", juce::String (worstDifference, 3, true).toStdString());
}

constexpr double tolerance = 1.0e-6;

::testing::AssertionResult withinTolerance (const float* actual, const float* expected, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const auto a = actual[i], b = expected[i];

        if (! std::isfinite (a) || ! std::isfinite (b))
        {
            // A non-finite input passes the filters as it is, in both.
            if (std::isnan (a) == std::isnan (b) && (std::isnan (a) || a == b))
                continue;
            return ::testing::AssertionFailure() << "sample " << i << ": " << a << " where the reference has " << b;
        }

        // Subtracts in double so that the difference itself is not rounded to float. It is
        // recorded before the check, so a failing sample shows up in the record as well.
        const auto difference = std::abs ((double) a - (double) b);
        worstDifference = std::max (worstDifference, difference);
        if (difference > tolerance)
            return ::testing::AssertionFailure() << "sample " << i << ": " << a << " differs from the reference's "
                                                 << b << " by " << difference;
    }
    return ::testing::AssertionSuccess();
}

void expectSameSection (const tarsik::BiquadSection& a, const plain::Section& b, bool exact)
{
    // The settings and the coefficients they give are set through the same setters at the
    // end of each run; the histories carry the filtered signal and so its small differences.
    EXPECT_EQ (a.b0, b.b0); EXPECT_EQ (a.b1, b.b1); EXPECT_EQ (a.b2, b.b2);
    EXPECT_EQ (a.a1, b.a1); EXPECT_EQ (a.a2, b.a2);
    // With a tolerance of 0 EXPECT_NEAR demands equal values.
    const auto historyTolerance = exact ? 0.0 : tolerance;
    EXPECT_NEAR (a.x1, b.x1, historyTolerance); EXPECT_NEAR (a.y1, b.y1, historyTolerance);
    EXPECT_NEAR (a.x2, b.x2, historyTolerance); EXPECT_NEAR (a.y2, b.y2, historyTolerance);
    EXPECT_EQ (a.getType(), b.type);
    EXPECT_EQ (a.getFrequency(), b.frequency);
    EXPECT_EQ (a.getQ(), b.q);
    EXPECT_EQ (a.getGain(), b.gainDb);
}

void expectSameCascade (const tarsik::BiquadCascade& a, const plain::Cascade& b, bool exact)
{
    expectSameSection (a.design, b.design, exact);
    expectSameSection (a.sections[0], b.sections[0], exact);
    expectSameSection (a.sections[1], b.sections[1], exact);
}

void addNonFiniteBurst (juce::AudioBuffer<float>& signal)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Two NaNs in a row test a filter that has just been cleared, and the NaN at 7003 meets one
    // that restarted three samples before. The sidechain channel gets them too, so the detector
    // sees them as well.
    const std::pair<int, float> bursts[] = { { 3000, nan }, { 3001, nan }, { 5000, inf }, { 7000, -inf }, { 7003, nan } };

    for (const auto& [position, value] : bursts)
        if (position < signal.getNumSamples())
            for (int ch = 0; ch < signal.getNumChannels(); ++ch)
                signal.setSample (ch, position, value);
}

// Sets up the processor and the reference alike, runs both over the same signal block by block,
// and compares the audio after each block and the filters at the end.
void runScenario (const Scenario& s, unsigned seed)
{
    auto p = makeProcessor (s.sampleRate, s.channels, s.sidechainBus);
    for (const auto& [id, value] : s.parameters)
        setParameter (*p, id, value);
    p->prepareToPlay (s.sampleRate, 512);

    plain::Equaliser ref;
    // The reference takes its settings from the processor and not from the scenario. A value that
    // went through the normalised range may have changed in its last bits, and both sides must
    // start from the same one.
    const auto raw = [&p] (const char* id) { return rawParameter (*p, id); };
    const auto type = plain::typeFromChoice (raw (ParameterIds::type));
    const auto modType = plain::typeFromChoice (raw (ParameterIds::modtype));
    for (auto* c : { &ref.left, &ref.right, &ref.base })
        c->prepare (s.sampleRate, type, raw (ParameterIds::frequency), raw (ParameterIds::q), raw (ParameterIds::gain));
    for (auto* c : { &ref.modulator, &ref.previewLeft, &ref.previewRight })
        c->prepare (s.sampleRate, modType, raw (ParameterIds::modfrequency), raw (ParameterIds::modq), raw (ParameterIds::modgain));
    // The follower is the library's own class, so these runs check what is fed into it and what is
    // done with its output, not the envelope formula.
    ref.follower.prepare ((float) s.sampleRate, raw (ParameterIds::attack), raw (ParameterIds::release), 0.0,
                          tarsik::EnvelopeFollower::peak);
    ref.makeupDb = raw (ParameterIds::modmakeupgain);
    ref.sidechainOn = juce::roundToInt (raw (ParameterIds::sidechain)) != 0;
    ref.modFilterOn = juce::roundToInt (raw (ParameterIds::modeq)) != 0;
    ref.destination = juce::roundToInt (raw (ParameterIds::moddestination));
    ref.midSide = juce::roundToInt (raw (ParameterIds::midside));

    // The sidechain is the last channel, at index s.channels, behind one or two main channels.
    const auto totalChannels = s.channels + (s.sidechainBus ? 1 : 0);
    juce::AudioBuffer<float> signal (totalChannels, s.numSamples);
    fillMusicLike (signal, s.sampleRate, seed);
    if (s.nonFiniteBurst)
        addNonFiniteBurst (signal);
    // Copied after the bursts are added, because both sides work in place and need identical
    // input.
    juce::AudioBuffer<float> expected (signal);

    std::mt19937 random (seed);
    // These sizes go beyond the 512 announced to prepareToPlay, so the runs also cover blocks that
    // are larger than promised.
    std::uniform_int_distribution<int> blockSizes (1, 1100);
    juce::MidiBuffer midi;
    size_t change = 0;
    auto exact = true; // until a setting is swept

    for (int start = 0, block = 0; start < signal.getNumSamples(); ++block)
    {
        const auto n = std::min (s.blockSize > 0 ? s.blockSize : blockSizes (random), signal.getNumSamples() - start);

        if (block >= 2 && change < s.laterChanges.size())
        {
            const auto [id, value] = s.laterChanges[change++];
            setParameter (*p, id, value);
            // Reads the value back after it is set, for the same reason as at the start: the
            // reference must get what the processor holds.
            ref.parameterChanged (id, raw (id));
        }

        // The view points into signal without copying it, so processBlock leaves its output there
        // for the comparison.
        juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), totalChannels, start, n);
        p->processBlock (view, midi);

        auto* l = expected.getWritePointer (0, start);
        // A null pointer tells the reference that there is no right channel, and likewise below
        // that there is no sidechain.
        auto* r = s.channels > 1 ? expected.getWritePointer (1, start) : nullptr;
        const auto* sc = s.sidechainBus ? expected.getReadPointer (s.channels, start) : nullptr;
        // The call has to stand on the left of &&. On the right it would be skipped once exact is
        // false, and the reference would stop processing.
        exact = ! ref.process (*p, l, r, sc, n) && exact;

        for (int ch = 0; ch < s.channels; ++ch)
        {
            // A failed ASSERT leaves this function but not the test, so the calling loop goes on
            // with its next scenario.
            ASSERT_TRUE (withinTolerance (signal.getReadPointer (ch, start), expected.getReadPointer (ch, start), n))
                << "channel " << ch << ", block " << block << " at " << start;

            if (exact)
            {
                // Stricter than any numeric comparison: it also tells 0.0 from -0.0.
                ASSERT_EQ (std::memcmp (signal.getReadPointer (ch, start), expected.getReadPointer (ch, start), sizeof (float) * (size_t) n), 0)
                    << "channel " << ch << ", block " << block << " at " << start << " differs before any sweep";
            }
        }
        start += n;
    }

    tarsik::BiquadCascade base, left, modulator;
    p->copyFilterCascades (base, left, modulator);
    // base and the modulator are not swept, so they must match exactly in any scenario. The right
    // filter is checked through its output alone.
    expectSameCascade (base, ref.base, true);
    expectSameCascade (left, ref.left, exact);
    expectSameCascade (modulator, ref.modulator, true);
}
} // namespace

TEST (SignalPathAgainstReference, EveryDestinationTypeAndRoutingWithinAMillionth)
{
    unsigned seed = 1;
    // Seven types, three destinations and five routings make 105 runs. The seed counts them and
    // also picks the remaining settings, which repeat at different periods and so combine in many
    // ways.
    for (int typeChoice = 0; typeChoice < 7; ++typeChoice)
        for (const auto destination : { 0, 1, 2 })
            for (const auto midSide : { 0, 1, 2, 3, 4 })
            {
                SCOPED_TRACE (testing::Message() << "type " << typeChoice << ", destination " << destination
                                                 << ", routing " << midSide);
                Scenario s;
                s.sampleRate = seed % 3 == 0 ? 44100.0 : seed % 3 == 1 ? 48000.0 : 22050.0;
                // For seed 1 this gives 48000 Hz, a frequency of 700 Hz, Q 0.8, a gain of -14 dB
                // and a minimum of 12.5 %. Every fourth seed has a minimum of 100 %, so nothing is
                // swept and the whole run must match bit for bit.
                s.parameters = {
                    { ParameterIds::type, (float) typeChoice },
                    { ParameterIds::moddestination, (float) destination },
                    { ParameterIds::midside, (float) midSide },
                    { ParameterIds::frequency, 300.0f + 400.0f * (float) (seed % 11) },
                    { ParameterIds::q, 0.3f + 0.5f * (float) (seed % 5) },
                    { ParameterIds::gain, -15.0f + (float) (seed % 31) },
                    { ParameterIds::modminimum, seed % 4 == 0 ? 100.0f : 12.5f * (float) (seed % 4) },
                    { ParameterIds::inverse, (float) (seed % 2) },
                    { ParameterIds::modeq, (float) ((seed / 2) % 2) },
                    { ParameterIds::modtype, (float) (seed % 7) },
                    { ParameterIds::modfrequency, 2000.0f },
                    { ParameterIds::modmakeupgain, -6.0f + (float) (seed % 13) },
                    { ParameterIds::output, -3.0f },
                    { ParameterIds::attack, (float) (seed % 3) * 10.0f },
                    { ParameterIds::release, 50.0f },
                };
                // One of these three hits the destination and the other two do not, whichever
                // destination the run has, so both ways through parameterChanged are used.
                s.laterChanges = {
                    { ParameterIds::frequency, 5000.0f },
                    { ParameterIds::q, 2.0f },
                    { ParameterIds::gain, -9.0f },
                };
                runScenario (s, seed++);
            }
    recordLargestDifference();
}

TEST (SignalPathAgainstReference, LayoutsSidechainPreviewAndParameterChangesWithinAMillionth)
{
    // In order: mono with a type change, the sidechain switched on without a bus, routing and
    // destination changes during a sweep, preview, a frequency above the limit of a 32 kHz rate,
    // and a gain of zero with either sign.
    const Scenario scenarios[] = {
        { 48000.0, 1, true, { { ParameterIds::moddestination, 0.0f } }, { { ParameterIds::type, 6.0f } } },
        { 44100.0, 2, false, { { ParameterIds::sidechain, 1.0f }, { ParameterIds::inverse, 1.0f } }, {} },
        { 48000.0, 2, true, { { ParameterIds::sidechain, 1.0f }, { ParameterIds::modeq, 1.0f } },
          { { ParameterIds::moddestination, 1.0f }, { ParameterIds::midside, 0.0f }, { ParameterIds::type, 0.0f },
            { ParameterIds::moddestination, 2.0f }, { ParameterIds::midside, 4.0f } } },
        { 96000.0, 2, true, { { ParameterIds::modpreview, 1.0f }, { ParameterIds::modeq, 1.0f },
                              { ParameterIds::sidechain, 1.0f } }, {} },
        { 32000.0, 2, true, { { ParameterIds::frequency, 20000.0f }, { ParameterIds::type, 6.0f } },
          { { ParameterIds::modminimum, 100.0f }, { ParameterIds::frequency, 18000.0f } } },
        { 48000.0, 2, true, { { ParameterIds::gain, 0.0f }, { ParameterIds::moddestination, 2.0f } },
          { { ParameterIds::gain, -0.0f }, { ParameterIds::modminimum, 100.0f } } },
    };

    unsigned seed = 100;
    for (const auto& s : scenarios)
    {
        SCOPED_TRACE (testing::Message() << "scenario " << seed - 100);
        runScenario (s, seed++);
    }
    recordLargestDifference();
}

TEST (SignalPathAgainstReference, RatesBlockSizesNyquistAndNonFiniteInputWithinAMillionth)
{
    // Swept frequencies up to 20 kHz, where the rates up to 40.8 kHz clamp the design at
    // 0.49 of the rate; fourth-order types at a high Q; bursts of NaN and infinities.
    const std::vector<std::pair<const char*, float>> settings[] = {
        { { ParameterIds::type, 3.0f }, { ParameterIds::frequency, 20000.0f }, { ParameterIds::q, 4.0f },
          { ParameterIds::gain, 12.0f }, { ParameterIds::modminimum, 5.0f }, { ParameterIds::attack, 1.0f } },
        { { ParameterIds::type, 6.0f }, { ParameterIds::frequency, 16000.0f }, { ParameterIds::q, 15.0f },
          { ParameterIds::modminimum, 0.0f }, { ParameterIds::inverse, 1.0f }, { ParameterIds::modeq, 1.0f } },
        { { ParameterIds::type, 5.0f }, { ParameterIds::frequency, 9000.0f }, { ParameterIds::gain, -18.0f },
          { ParameterIds::midside, 0.0f }, { ParameterIds::sidechain, 1.0f }, { ParameterIds::modmakeupgain, 12.0f } },
        { { ParameterIds::type, 4.0f }, { ParameterIds::frequency, 25.0f }, { ParameterIds::q, 0.1f },
          { ParameterIds::modminimum, 50.0f }, { ParameterIds::midside, 3.0f } },
    };

    unsigned seed = 300;
    for (const auto sampleRate : { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
        for (const auto blockSize : { 1, 17, 512, 4096 })
            for (size_t k = 0; k < std::size (settings); ++k)
                for (const auto nonFinite : { false, true })
                {
                    SCOPED_TRACE (testing::Message() << sampleRate << " Hz, blocks of " << blockSize << ", settings "
                                                     << k << (nonFinite ? ", non-finite bursts" : ""));
                    Scenario s;
                    s.sampleRate = sampleRate;
                    s.parameters = settings[k];
                    s.blockSize = blockSize;
                    s.nonFiniteBurst = nonFinite;
                    // Both lengths reach past the last burst at 7003. 16384 makes exactly four
                    // blocks of 4096, while 9000 ends with a shortened block for 17 and 512: 7 and
                    // 296 samples.
                    s.numSamples = blockSize == 4096 ? 16384 : 9000;
                    runScenario (s, seed++);
                }
    recordLargestDifference();
}
